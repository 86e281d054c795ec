// fourier: the Fourier series of a step function, listed on the console and plotted.
#include <unistd.h>  // STDIN_FILENO, STDOUT_FILENO

#include <clocale>  // std::setlocale
#include <cstdio>   // std::fputs, std::fprintf
#include <cstdlib>  // std::getenv
#include <cstring>  // std::strcmp

#include "console/dialogue.hpp"
#include "console/options.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/png.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/terminal/terminal_session.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/text_display.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// The variable named 87 declares the arithmetic hardware: "Y" present without a test, any
// other value absent. Unset, the hardware is there (it always is on today's machines).
bool CoprocessorDeclaredAbsent() {
  const char* declared = std::getenv("87");
  return declared != nullptr && std::strcmp(declared, "Y") != 0;
}

int RunProgram(const Options& options) {
  if (CoprocessorDeclaredAbsent()) {
    std::fputs("Numeric co-processor required\n", stdout);
    return kExitCtrlBreak;
  }
  std::setlocale(LC_CTYPE, "");
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  const Codeset codeset(TerminalCodesetName());
  FdKeySource keys(STDIN_FILENO, session.input_is_terminal(), codeset);
  keys.WatchOutput(STDOUT_FILENO);
  TerminalDisplay terminal(STDOUT_FILENO, session.output_is_terminal(), codeset);
  SystemClock clock;
  Console console(keys, terminal, clock);
  Graphics graphics(console);
  std::optional<PictureSaver> saver;
  if (options.save_pictures) graphics.AddObserver(saver.emplace(*options.save_pictures));
  ChosenPresenter presenter({terminal, keys, STDOUT_FILENO, session.output_is_terminal()},
                            options.display, options.terminal_graphics);
  graphics.AddObserver(presenter);

  int code = 0;
  try {
    SeriesSetup setup;
    const DisplayChoice choice = RunDialogue(console, setup);
    ShowGraphs(choice, setup, graphics, console);
    console.CheckBreak();  // at the latest at the end of the run
    console.Flush();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  graphics.EndOfRun();
  return code;
}

int Main(int argc, char** argv) {
  std::string error;
  const std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "fourier: %s\nTry 'fourier --help'.\n", error.c_str());
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs("fourier " FOURIER_VERSION "\n", stdout);
    return 0;
  }
  if (options->save_pictures && !PrepareDirectory(*options->save_pictures, error)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    return kExitUsage;
  }
  try {
    return RunProgram(*options);
  } catch (const OutputClosed&) {
    return kExitOutputClosed;
  }
}

}  // namespace
}  // namespace fourier

int main(int argc, char** argv) {
  return fourier::Main(argc, argv);
}
