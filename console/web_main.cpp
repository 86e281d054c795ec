// fourier in a web page: the same dialogue and pictures, with the page's terminal and canvas.
// The page passes the options of its address as the command line.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <new>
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

// A run the program could not finish (an exception nobody caught) ends with the code a shell
// gives the native program when it aborts: 128 + SIGABRT.
constexpr int kExitStopped = 134;

// NOLINTBEGIN: the bodies are JavaScript.
EM_JS(void, fourier_page_run_ended, (int code), { Module.page.runEnded(code); });
// Why the run could not go on: "memory", or "error" for anything else.
EM_JS(void, fourier_page_run_stopped, (const char* why),
      { Module.page.noteStop(UTF8ToString(why)); });
// NOLINTEND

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

// Says on standard error (the page's terminal) why the run stopped; returns its exit code.
int ReportStop(const std::exception_ptr& stop) {
  try {
    std::rethrow_exception(stop);
  } catch (const std::bad_alloc&) {
    std::fputs("fourier: the run stopped: not enough memory\n", stderr);
    fourier_page_run_stopped("memory");
    return kExitStopped;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fourier: the run stopped: %s\n", error.what());
  } catch (...) {
    std::fputs("fourier: the run stopped: an unexpected error\n", stderr);
  }
  fourier_page_run_stopped("error");
  return kExitStopped;
}

}  // namespace
}  // namespace fourier

// Whatever ends the run, the page hears its exit code (and can start the next run).
int main(int argc, char** argv) {
  int code = 0;
  try {
    code = fourier::Main(argc, argv);
  } catch (...) {
    code = fourier::ReportStop(std::current_exception());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  fourier::fourier_page_run_ended(code);
  return code;
}
