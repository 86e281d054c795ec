// The terminal as an 80-column text output, whose blocked output gives way to Ctrl-Break.
#include "platform/terminal/terminal_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/runtime/runtime.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

constexpr int kLookAroundMs = 100;  // how long a blocked output goes without a look around
// How long the output may still be waited for after a Ctrl-Break: what gets through meanwhile
// (the "^C" on a picture) is shown, and the run still ends within 0.2 s.
constexpr std::chrono::milliseconds kBreakGrace{100};
// What a blocking pipe or terminal takes at once when it takes bytes at all.
constexpr std::size_t kAtOnce = PIPE_BUF;

// Whether writes to the descriptor can wait: those to a pipe or a terminal (not to a file).
bool MayBlock(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || isatty(fd) == 1);
}

// A file description of its own on the same pipe or terminal, non-blocking, so that no write
// waits in the kernel while the description standard output shares with other processes stays
// as it is; -1 where there is none (a file, which never blocks; no /proc to open it by; a
// terminal of another user).
int OpenNonBlocking(int fd) {
  if (!MayBlock(fd)) return -1;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool Writable(int fd, int timeout_ms) {
  pollfd output{fd, POLLOUT, 0};
  return poll(&output, 1, timeout_ms) == 1 && output.revents != 0;
}

}  // namespace

TerminalOutput::TerminalOutput(int fd, bool is_terminal, const Codeset& codeset)
    : fd_(fd),
      nonblocking_fd_(OpenNonBlocking(fd)),
      may_block_(MayBlock(fd)),
      is_terminal_(is_terminal),
      text_(codeset, is_terminal ? ScreenText::Screen::kAnsi : ScreenText::Screen::kPlain, "\n") {}

TerminalOutput::~TerminalOutput() {
  try {
    Flush();
  } catch (const OutputClosed&) {  // nothing left to write to
  } catch (const OutputFailed&) {  // the run has ended already; its code stands
  } catch (const ProgramExit&) {   // a Ctrl-Break while the last text waited: it is given up
  }
  if (nonblocking_fd_ >= 0) close(nonblocking_fd_);
}

void TerminalOutput::Clear() {
  text_.Clear(pending_);
}

void TerminalOutput::Write(std::string_view utf8) {
  text_.Write(utf8, pending_);
}

bool TerminalOutput::WriteRaw(std::string_view bytes) {
  pending_.append(bytes);
  Flush();
  return true;
}

void TerminalOutput::Flush() {
  if (closed_) return pending_.clear();
  std::size_t done = 0;
  while (done < pending_.size()) {
    // A blocking descriptor is written once it takes bytes, and no more than it takes then; a
    // non-blocking one says when it takes none.
    const bool blocking = nonblocking_fd_ < 0 && may_block_;
    if (blocking && !WaitUntilWritable()) return GiveUp();
    const std::size_t rest = pending_.size() - done;
    const ssize_t written =
        write(WritingFd(), pending_.data() + done, blocking ? std::min(rest, kAtOnce) : rest);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!blocking && !WaitUntilWritable()) return GiveUp();
      continue;
    }
    const int error = written < 0 ? errno : EIO;
    pending_.clear();
    // A pipe without a reader, or a terminal that was hung up: nobody is there to read.
    if (error == EPIPE || (is_terminal_ && error == EIO)) throw OutputClosed{};
    throw OutputFailed{error};
  }
  pending_.clear();
}

bool TerminalOutput::BreakPending() {
  return BreakSignalled() || (keys_ != nullptr && keys_->CtrlCTyped());
}

// Waits until the output takes bytes (or has an error that the next write tells). A Ctrl-Break
// (the signal, which also cuts the wait short, or a Ctrl-C key, looked for while the output is
// blocked) leaves the output its grace period: false once that is over.
bool TerminalOutput::WaitUntilWritable() {
  if (!break_seen_ && BreakSignalled()) break_seen_ = Clock::now();
  if (Writable(WritingFd(), 0)) return true;  // no waiting, grace or not
  for (;;) {
    if (!break_seen_ && BreakPending()) break_seen_ = Clock::now();
    int timeout_ms = kLookAroundMs;
    if (break_seen_) {
      const auto left = *break_seen_ + kBreakGrace - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    const int input = break_seen_ || keys_ == nullptr ? -1 : keys_->InputToWatch();
    pollfd watched[2] = {{WritingFd(), POLLOUT, 0}, {input, POLLIN, 0}};
    const int ready = poll(watched, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) return true;
    if (ready > 0 && watched[0].revents != 0) return true;
  }
}

// A Ctrl-Break the console has not seen yet ends the run here, as a terminal's own interrupt key
// does: the output not yet shown is dropped (so that the "^C" comes at once), "^C" follows if
// the output takes it, and nothing more is written. After the console's own Ctrl-Break only what
// fits at once still goes.
void TerminalOutput::GiveUp() {
  if (!BreakPending()) return WriteWhatFits();
  pending_.clear();
  if (isatty(fd_) == 1) tcflush(fd_, TCOFLUSH);
  text_.Write("^C\n", pending_);
  WriteWhatFits();
  closed_ = true;
  throw ProgramExit{kExitCtrlBreak};
}

void TerminalOutput::WriteWhatFits() {
  const bool blocking = nonblocking_fd_ < 0 && may_block_;
  std::size_t done = 0;
  while (done < pending_.size() && (!blocking || Writable(WritingFd(), 0))) {
    const std::size_t rest = pending_.size() - done;
    const ssize_t written =
        write(WritingFd(), pending_.data() + done, blocking ? std::min(rest, kAtOnce) : rest);
    if (written <= 0) break;  // what does not fit is given up
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

}  // namespace fourier
