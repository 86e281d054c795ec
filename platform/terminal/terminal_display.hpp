// The console's text on a file descriptor: a terminal's screen, or the plain transcript of a pipe.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/screen_text.hpp"
#include "platform/text_console/text_display.hpp"

namespace fourier {

// Writes to a file descriptor (standard output) in the terminal's codeset. On a terminal it
// clears with ANSI sequences and moves back across a line break; through a pipe it writes the
// plain transcript of what a screen would show.
class TerminalDisplay : public TextDisplay {
 public:
  TerminalDisplay(int fd, bool is_terminal, const Codeset& codeset);
  ~TerminalDisplay() override;

  void Clear() override;
  void Write(std::string_view cp866) override;
  void Flush() override;

  // Writes bytes as they are, after the pending text (run-time report, pictures).
  bool WriteRaw(std::string_view bytes) override;

 private:
  int fd_;
  bool is_terminal_;
  ScreenText text_;
  std::string pending_;
};

}  // namespace fourier
