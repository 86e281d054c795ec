// Raw mode and the signals that must not leave the terminal broken.
#include "platform/terminal/terminal_session.hpp"

#include <signal.h>  // sigaction
#include <unistd.h>  // isatty

#include <cstdlib>  // std::atexit

#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

// State shared with the signal handlers: written before they are installed.
struct SavedTerminal {
  int input_fd = -1;
  termios settings{};
  volatile sig_atomic_t raw = 0;
};
SavedTerminal g_saved;

void OnFatalSignal(int signal_number) {
  RestoreTerminal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void OnInterrupt(int) {
  NoteBreakSignal();
}

volatile sig_atomic_t g_resized = 0;
void OnResize(int) {
  g_resized = 1;
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns, and the console looks
  sigaction(signal_number, &action, nullptr);
}

termios RawSettings(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;  // output processing stays on: '\n' is still CR LF on the screen
}

}  // namespace

void RestoreTerminal() {
  if (g_saved.raw) {
    tcsetattr(g_saved.input_fd, TCSANOW, &g_saved.settings);
    g_saved.raw = 0;
  }
}

TerminalSession::TerminalSession(int input_fd, int output_fd)
    : input_is_terminal_(isatty(input_fd) == 1), output_is_terminal_(isatty(output_fd) == 1) {
  g_saved.input_fd = input_fd;
  Install(SIGINT, OnInterrupt);
  Install(SIGWINCH, OnResize);
  for (const int fatal : {SIGTERM, SIGHUP, SIGQUIT}) Install(fatal, OnFatalSignal);
  ::signal(SIGPIPE, SIG_IGN);
  std::atexit(RestoreTerminal);
  if (input_is_terminal_ && tcgetattr(input_fd, &g_saved.settings) == 0) {
    const termios raw = RawSettings(g_saved.settings);
    // TCSANOW, not TCSAFLUSH: keys typed before the program started stay to be read.
    if (tcsetattr(input_fd, TCSANOW, &raw) == 0) g_saved.raw = 1;
  }
}

TerminalSession::~TerminalSession() {
  RestoreTerminal();
}

bool TakeResizeSignal() {
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

}  // namespace fourier
