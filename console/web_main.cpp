// fourier in a web page: the same dialogue and pictures, with the page's terminal and canvas.
// The page passes the options of its address as the command line.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "console/dialogue.hpp"
#include "console/language.hpp"
#include "console/options.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/threads/parallel.hpp"
#include "platform/web/canvas_presenter.hpp"
#include "platform/web/page_clock.hpp"
#include "platform/web/page_display.hpp"
#include "platform/web/page_keys.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// NOLINTNEXTLINE: the body is JavaScript.
EM_JS(void, fourier_page_run_ended, (int code), { Module.page.runEnded(code); });

int RunInPage(const Options& options) {
  const Codeset codeset("UTF-8");  // the page's text is Unicode
  PageKeySource keys(codeset);
  PageDisplay terminal(codeset);
  PageClock clock;
  LetThePageRunDuringWork();
  Console console(keys, terminal, clock);
  // The long sums let the page run between their pieces, and look for Ctrl-Break there.
  const WaitWatch watch([&console] { console.CheckBreak(); });
  Graphics graphics(console);
  CanvasPresenter canvas;
  if (options.display != DisplayKind::kNone) graphics.AddObserver(canvas);
  SeriesSetup setup;
  return RunToTheEnd(console, graphics, setup, options.fit ? Framing::kFitted : Framing::kFixed);
}

int Main(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> options = ParseCommandLine(argc, argv, FOURIER_VERSION, exit_code);
  if (!options) return exit_code;
  // The page has no files: its link saves the shown picture.
  if (options->save_pictures || options->export_to) {
    std::fputs("fourier: the page writes no files (its link saves the picture)\n", stderr);
    return kExitUsage;
  }
  UseLanguage(options->language);
  return RunInPage(*options);
}

}  // namespace
}  // namespace fourier

int main(int argc, char** argv) {
  const int code = fourier::Main(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  fourier::fourier_page_run_ended(code);
  return code;
}
