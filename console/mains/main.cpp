// fourier: the Fourier series of a step function, listed on the console and plotted.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>

#include "console/language.hpp"
#include "console/mains/native_run.hpp"
#include "console/options.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/presenters/module_host.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/sound/module_player.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "platform/terminal/terminal_session.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/text_console/text_output.hpp"
#include "platform/threads/parallel.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// Standard input, output and error opened on /dev/null where one was closed: else the first
// file the program opens would get its number, and the transcript or a note on standard error
// would be written into that file. Where even /dev/null cannot be opened the run goes on as it
// can.
void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) close(null);
  }
}

int RunProgram(const Options& options, RunFiles& files) {
  if (CoprocessorDeclaredAbsent()) {
    std::fputs("Numeric co-processor required\n", stdout);
    return kExitCtrlBreak;
  }
  std::setlocale(LC_CTYPE, "");
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  // A file grown beyond the size limit is a failed write (EFBIG) that is reported, not a death
  // that leaves half a picture behind.
  ::signal(SIGXFSZ, SIG_IGN);
  const Codeset codeset(TerminalCodesetName());
  FdKeySource keys(STDIN_FILENO, session.input_is_terminal(), codeset);
  keys.WatchOutput(STDOUT_FILENO);
  TerminalOutput terminal(STDOUT_FILENO, session.output_is_screen(), codeset);
  terminal.WatchKeys(keys);
  SystemClock clock;
  Console console(keys, terminal, clock);
  // Standard error that is a terminal is read by the person typing; a pipe's reader gets the
  // report alone.
  console.HintDecimalPoint(isatty(STDERR_FILENO) == 1);
  // While the computation runs on the other cores, Ctrl-Break is looked for all the time.
  const WaitWatch watch([&console] { console.CheckBreak(); });
  Graphics graphics(console);
  ModuleHost host({terminal, keys, STDOUT_FILENO, session.output_is_screen(), codeset});
  ChosenPresenter presenter(host, options.display, options.terminal_graphics);
  ModuleSoundPlayer player;  // opens the sound device at the first sound played
  return RunWithFiles(console, graphics, presenter, options, files, &player);
}

}  // namespace
}  // namespace fourier

int main(int argc, char** argv) {
  fourier::OpenStandardDescriptors();
  return fourier::RunNativeProgram(argc, argv, FOURIER_VERSION, fourier::RunProgram);
}
