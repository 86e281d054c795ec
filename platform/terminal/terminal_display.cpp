// The terminal as an 80-column text display.
#include "platform/terminal/terminal_display.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace fourier {

TerminalDisplay::TerminalDisplay(int fd, bool is_terminal, const Codeset& codeset)
    : fd_(fd),
      is_terminal_(is_terminal),
      text_(codeset, is_terminal ? ScreenText::Screen::kAnsi : ScreenText::Screen::kPlain, "\n") {}

TerminalDisplay::~TerminalDisplay() {
  try {
    Flush();
  } catch (const OutputClosed&) {  // nothing left to write to
  } catch (const OutputFailed&) {  // the run has ended already; its code stands
  }
}

void TerminalDisplay::Clear() {
  text_.Clear(pending_);
}

void TerminalDisplay::Write(std::string_view cp866) {
  text_.Write(cp866, pending_);
}

bool TerminalDisplay::WriteRaw(std::string_view bytes) {
  pending_.append(bytes);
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
