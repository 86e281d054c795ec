// The terminal as an 80-column text display.
#include "platform/terminal/terminal_display.hpp"

#include <poll.h>    // poll
#include <unistd.h>  // write

#include <cerrno>  // errno, EINTR, EAGAIN, EPIPE, EIO

namespace fourier {

TerminalDisplay::TerminalDisplay(int fd, bool is_terminal, const Codeset& codeset)
    : fd_(fd), is_terminal_(is_terminal), codeset_(codeset) {}

TerminalDisplay::~TerminalDisplay() {
  try {
    Flush();
  } catch (const OutputClosed&) {  // nothing left to write to
  } catch (const OutputFailed&) {  // the run has ended already; its code stands
  }
}

void TerminalDisplay::Clear() {
  column_ = 0;
  if (is_terminal_) Emit("\x1b[H\x1b[2J");
}

void TerminalDisplay::Write(std::string_view cp866) {
  for (const char c : cp866) Put(c);
}

void TerminalDisplay::Put(char cp866) {
  if (cp866 == '\n') {
    column_ = 0;
    return Emit("\n");
  }
  if (cp866 == '\b') {
    if (column_ > 0) {
      --column_;
      return Emit("\b");
    }
    // Back across a line break: on a terminal up one line to its last column.
    column_ = kConsoleColumns - 1;
    return Emit(is_terminal_ ? "\x1b[A\x1b[79C" : "\b");
  }
  Emit(codeset_.FromCp866(std::string_view(&cp866, 1)));
  if (++column_ == kConsoleColumns) {
    column_ = 0;
    Emit("\n");
  }
}

void TerminalDisplay::Emit(std::string_view bytes) {
  pending_.append(bytes);
}

bool TerminalDisplay::WriteRaw(std::string_view bytes) {
  Emit(bytes);
  Flush();
  return true;
}

void TerminalDisplay::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t written = write(fd_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // shared and non-blocking
      pollfd writable{fd_, POLLOUT, 0};
      poll(&writable, 1, -1);
      continue;
    }
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      pending_.clear();
      // A pipe without a reader, or a terminal that was hung up: nobody is there to read.
      if (error == EPIPE || (is_terminal_ && error == EIO)) throw OutputClosed{};
      throw OutputFailed{error};
    }
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

}  // namespace fourier
