// The console's text on a file descriptor: a terminal's screen, or the plain transcript of a pipe.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/fd_key_source.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/screen_text.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// Writes to a file descriptor (standard output) in the terminal's codeset. On a terminal it
// clears with ANSI sequences and moves back across a line break; through a pipe it writes the
// plain transcript of what a screen would show.
//
// Output that takes no more bytes (a pipe nobody reads, a terminal that is not read or is slow)
// does not hide a Ctrl-Break: a SIGINT, or a Ctrl-C among the watched keys while the output is
// blocked, leaves the output a short grace period to wait for; then what is not written yet is
// given up, "^C" is written if the output takes it at once, and the run ends (ProgramExit with
// kExitCtrlBreak); nothing is written after it. After a Ctrl-Break no flush waits beyond that
// period.
class TerminalOutput : public TextOutput {
 public:
  TerminalOutput(int fd, bool is_terminal, const Codeset& codeset);
  ~TerminalOutput() override;
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  void Clear() override;
  void Write(std::string_view utf8) override;
  void Flush() override;

  // Writes bytes as they are, after the pending text (run-time report, pictures).
  bool WriteRaw(std::string_view bytes) override;

  // While the output is blocked, looks among these keys for a Ctrl-C too.
  void WatchKeys(FdKeySource& keys) { keys_ = &keys; }

 private:
  using Clock = std::chrono::steady_clock;

  int WritingFd() const { return nonblocking_fd_ >= 0 ? nonblocking_fd_ : fd_; }
  bool BreakPending();
  bool WaitUntilWritable();
  void GiveUp();
  void WriteWhatFits();

  int fd_;
  int nonblocking_fd_;  // the same output, non-blocking; -1 where there is none
  bool may_block_;      // a pipe or a terminal, not a file
  bool is_terminal_;
  std::optional<Clock::time_point> break_seen_;  // when a Ctrl-Break was first seen
  bool closed_ = false;                          // given up for a Ctrl-Break: no more output
  ScreenText text_;
  std::string pending_;
  FdKeySource* keys_ = nullptr;
};

}  // namespace fourier
