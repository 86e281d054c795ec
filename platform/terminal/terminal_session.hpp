// The terminal's settings for the run: raw keys on a terminal, restored on every way out.
#pragma once

#include <termios.h>

namespace fourier {

// Puts standard input, when it is a terminal, into raw mode (no line buffering, no echo, no
// signal keys, no flow control) without discarding what was typed ahead, and restores the
// settings when it goes (dropping the keys it never read), at exit, and on every signal that
// ends the program (SIGTERM, SIGHUP, SIGQUIT, a crash's SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT, SIGUSR1, SIGALRM and the other fatal ones), whose default action then follows; such
// a signal also removes the files being written (RemovePartialFiles) and gives the terminal its
// own title back (TitleSaved).
// SIGTSTP restores the settings and stops the program; SIGCONT puts the keys back into raw mode
// and is noted for TakeContinueSignal. SIGINT becomes a Ctrl-Break that the console notices;
// SIGWINCH is noted for TakeResizeSignal; SIGPIPE is ignored, so a closed output is an error the
// program sees.
class TerminalSession {
 public:
  TerminalSession(int input_fd, int output_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool input_is_terminal() const { return input_is_terminal_; }
  bool output_is_terminal() const { return output_is_terminal_; }
  // Whether standard output is a terminal that declares what it can do (TERM set, and not
  // "dumb"): only such a terminal gets screen controls, colours and pictures; any other output
  // gets the plain transcript.
  bool output_is_screen() const { return output_is_screen_; }

 private:
  bool input_is_terminal_;
  bool output_is_terminal_;
  bool output_is_screen_;
};

// Restores the terminal now; safe to call more than once and from a signal handler.
void RestoreTerminal();

// The terminal that `output_fd` writes has had its own title pushed onto its title stack
// (CSI 22;2t) for the program's titles: until TitleRestored, a signal that ends the program pops
// it back (CSI 23;2t), as the program's own end does.
void TitleSaved(int output_fd) noexcept;
// The program has popped the terminal's own title back itself.
void TitleRestored() noexcept;

// Whether the terminal's size has changed (SIGWINCH) since the last call. The signal handler
// only notes it: whoever shows a picture looks here from the main loop.
bool TakeResizeSignal();

// Whether the program was continued after a stop (SIGCONT) since the last call: a picture shown
// before may be gone from the terminal.
bool TakeContinueSignal();

}  // namespace fourier
