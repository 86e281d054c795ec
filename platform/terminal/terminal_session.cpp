// Raw mode and the signals that must not leave the terminal broken.
#include "platform/terminal/terminal_session.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/files.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

// The signals whose default action ends the program (some with a core dump): each first puts
// the terminal back as it was.
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGILL,
                                 SIGFPE,  SIGABRT, SIGSYS,  SIGTRAP,   SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGPROF, SIGXCPU, SIGVTALRM, SIGXFSZ};
constexpr int kHighestSignal = 64;

// State shared with the signal handlers: written before they are installed.
struct SavedTerminal {
  int input_fd = -1;
  termios settings{};                    // as the program found them
  termios raw_settings{};                // while the program runs
  volatile sig_atomic_t raw = 0;         // the terminal is in raw mode now
  volatile sig_atomic_t raw_wanted = 0;  // and is to be again after a stop
};
SavedTerminal g_saved;

// The handlers that were there before ours (a sanitizer's crash report, for instance).
struct sigaction g_previous[kHighestSignal + 1];

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_title_fd = -1;  // the terminal whose own title waits on its stack

// Pops the terminal's own title back from its stack, if it is there; from a signal handler.
// The string terminator first ends an image or a title the signal cut short, which would
// swallow the rest; the terminal gets a moment to take the bytes, and no more.
void RestoreTitle() {
  const int fd = g_title_fd;
  if (fd < 0) return;
  g_title_fd = -1;
  constexpr char kPopTitle[] = "\x1b\\\x1b[23;2t";
  pollfd output{fd, POLLOUT, 0};
  if (poll(&output, 1, 100) == 1 && (output.revents & POLLOUT) != 0) {
    [[maybe_unused]] const ssize_t written = write(fd, kPopTitle, sizeof kPopTitle - 1);
  }
}

bool IsHandler(const struct sigaction& action) {
  if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void OnFatalSignal(int signal_number, siginfo_t* info, void*) {
  RemovePartialFiles();  // no half-written picture or table is left behind
  RestoreTitle();
  RestoreTerminal();
  // A fault of the program itself (not a signal someone sent) goes to the handler that was there
  // before, if any: returning repeats the faulting instruction, and that handler takes it.
  const bool fault = info != nullptr && info->si_code > 0;
  if (fault && signal_number <= kHighestSignal && IsHandler(g_previous[signal_number])) {
    sigaction(signal_number, &g_previous[signal_number], nullptr);
    return;
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered, with its default action, once this handler returns
}

void OnInterrupt(int) {
  NoteBreakSignal();
}

void OnResize(int) {
  g_resized = 1;
}

bool DeclaresCapabilities(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool InForeground() {
  return tcgetpgrp(g_saved.input_fd) == getpgrp();
}

// Ctrl-Z's signal (sent with kill while the keys are raw): the shell gets its terminal back as
// it was, then the program stops.
void OnSuspend(int) {
  const int saved_errno = errno;
  RestoreTerminal();
  ::raise(SIGSTOP);
  errno = saved_errno;
}

// Going on after a stop: raw keys again (the shell has set the terminal its own way meanwhile),
// and whoever shows a picture draws it again. In the background the terminal is left alone; the
// program gets its turn when it is brought to the foreground, which continues it once more.
void OnContinue(int) {
  const int saved_errno = errno;
  if (g_saved.raw_wanted && InForeground() &&
      tcsetattr(g_saved.input_fd, TCSANOW, &g_saved.raw_settings) == 0) {
    g_saved.raw = 1;
  }
  g_continued = 1;
  errno = saved_errno;
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns, and the console looks
  sigaction(signal_number, &action, nullptr);
}

void InstallFatal(int signal_number) {
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(signal_number, &action, &g_previous[signal_number]);
}

termios RawSettings(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;  // output processing stays on: '\n' is still CR LF on the screen
}

// At exit: keys typed but never read were the program's, not the shell's next command.
void RestoreTerminalAtExit() {
  if (g_saved.raw) tcflush(g_saved.input_fd, TCIFLUSH);
  RestoreTerminal();
}

}  // namespace

void RestoreTerminal() {
  if (g_saved.raw) {
    tcsetattr(g_saved.input_fd, TCSANOW, &g_saved.settings);
    g_saved.raw = 0;
  }
}

TerminalSession::TerminalSession(int input_fd, int output_fd)
    : input_is_terminal_(isatty(input_fd) == 1),
      output_is_terminal_(isatty(output_fd) == 1),
      output_is_screen_(output_is_terminal_ && DeclaresCapabilities(std::getenv("TERM"))) {
  g_saved.input_fd = input_fd;
  Install(SIGINT, OnInterrupt);
  Install(SIGWINCH, OnResize);
  Install(SIGTSTP, OnSuspend);
  Install(SIGCONT, OnContinue);
  for (const int fatal : kFatalSignals) InstallFatal(fatal);
  ::signal(SIGPIPE, SIG_IGN);
  std::atexit(RestoreTerminalAtExit);
  if (input_is_terminal_ && tcgetattr(input_fd, &g_saved.settings) == 0) {
    g_saved.raw_settings = RawSettings(g_saved.settings);
    // TCSANOW, not TCSAFLUSH: keys typed before the program started stay to be read.
    if (tcsetattr(input_fd, TCSANOW, &g_saved.raw_settings) == 0) g_saved.raw = 1;
    g_saved.raw_wanted = g_saved.raw;
  }
}

TerminalSession::~TerminalSession() {
  g_saved.raw_wanted = 0;
  RestoreTerminalAtExit();
}

void TitleSaved(int output_fd) noexcept {
  g_title_fd = output_fd;
}

void TitleRestored() noexcept {
  g_title_fd = -1;
}

bool TakeResizeSignal() {
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

bool TakeContinueSignal() {
  const bool continued = g_continued != 0;
  g_continued = 0;
  return continued;
}

}  // namespace fourier
