// Standard input and output as Windows gives them to the run, and the console's settings for
// the run: raw keys and virtual-terminal text, restored on every way out.
#pragma once

#include <windows.h>

namespace fourier {

// What a standard handle is: the console, a pipe, or anything else (a file, the NUL device);
// kNone when the program was given none.
enum class StreamKind { kTerminal, kPipe, kFile, kNone };

// The kind of a standard handle.
StreamKind KindOfStream(HANDLE handle);

// While it lives, a console on standard input gives single keys without echo (Ctrl-C and
// Ctrl-Break still come as control events, which become a Ctrl-Break that the console
// notices), and a console on standard output takes virtual-terminal sequences where it can and
// UTF-8 from the C library. Everything is put back as it was when it goes, at exit, when the
// console window is closed, and when the program crashes or aborts; keys typed but never read
// are dropped then, as they were the program's.
class WindowsSession {
 public:
  WindowsSession();
  ~WindowsSession();
  WindowsSession(const WindowsSession&) = delete;
  WindowsSession& operator=(const WindowsSession&) = delete;

  HANDLE input() const { return input_; }
  StreamKind input_kind() const { return input_kind_; }
  HANDLE output() const { return output_; }
  StreamKind output_kind() const { return output_kind_; }
  // Whether the console on standard output takes virtual-terminal sequences (Windows 10 and
  // later); without them it is driven by the console's own calls.
  bool output_has_virtual_terminal() const { return virtual_terminal_; }
  // The console's colours as the program found them, for clearing it.
  WORD text_attributes() const { return text_attributes_; }
  bool error_is_terminal() const { return error_is_terminal_; }
  // Set when Ctrl-C or Ctrl-Break comes as a control event, so that a wait ends at once.
  HANDLE break_event() const;

 private:
  HANDLE input_;
  HANDLE output_;
  StreamKind input_kind_;
  StreamKind output_kind_;
  bool virtual_terminal_ = false;
  WORD text_attributes_ = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  bool error_is_terminal_ = false;
};

// Puts the console back as the session found it; safe to call more than once and from any
// thread.
void RestoreTerminal();

}  // namespace fourier
