// fourier: the Fourier series of a step function, listed on the console and plotted.
#include <unistd.h>  // STDIN_FILENO, STDOUT_FILENO

#include <clocale>  // std::setlocale
#include <cstdio>   // std::fputs
#include <cstdlib>  // std::getenv
#include <cstring>  // std::strcmp

#include "console/dialogue.hpp"
#include "platform/codeset.hpp"
#include "platform/console.hpp"
#include "platform/input.hpp"
#include "platform/terminal.hpp"
#include "platform/text_display.hpp"

namespace fourier {
namespace {

// The variable named 87 declares the arithmetic hardware: "Y" present without a test, any
// other value absent. Unset, the hardware is there (it always is on today's machines).
bool CoprocessorDeclaredAbsent() {
  const char* declared = std::getenv("87");
  return declared != nullptr && std::strcmp(declared, "Y") != 0;
}

int Run() {
  if (CoprocessorDeclaredAbsent()) {
    std::fputs("Numeric co-processor required\n", stdout);
    return kExitCtrlBreak;
  }
  std::setlocale(LC_CTYPE, "");
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  const Codeset codeset(TerminalCodesetName());
  FdKeySource keys(STDIN_FILENO, session.input_is_terminal(), codeset);
  TerminalDisplay display(STDOUT_FILENO, session.output_is_terminal(), codeset);
  SystemClock clock;
  Console console(keys, display, clock);
  try {
    SeriesSetup setup;
    RunDialogue(console, setup);
    console.CheckBreak();  // at the latest at the end of the run
    console.Flush();
    return 0;
  } catch (const ProgramExit& exit) {
    return exit.code;
  } catch (const OutputClosed&) {
    return kExitOutputClosed;
  }
}

}  // namespace
}  // namespace fourier

int main() { return fourier::Run(); }
