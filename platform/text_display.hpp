// Where the console's characters appear: the terminal's text, or the cells of a picture.
#pragma once

#include <string>
#include <string_view>

#include "platform/codeset.hpp"

namespace fourier {

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 25;

// A display of 80-column text lines. Text is code page 866; '\n' ends a line, '\b' moves back one
// cell; a character written into the last column moves the cursor to the next line.
class TextDisplay {
 public:
  virtual ~TextDisplay() = default;
  virtual void Clear() = 0;
  virtual void Write(std::string_view cp866) = 0;
  virtual void Flush() = 0;
};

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
  void WriteRaw(std::string_view bytes);

 private:
  void Put(char cp866);
  void Emit(std::string_view bytes);

  int fd_;
  bool is_terminal_;
  const Codeset& codeset_;
  int column_ = 0;
  std::string pending_;
};

// Thrown when standard output is gone (the reader of a pipe has closed it).
struct OutputClosed {};

}  // namespace fourier
