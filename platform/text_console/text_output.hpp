// Where the console's characters appear: the terminal's text, or the cells of a picture.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_console/codeset.hpp"

namespace fourier {

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 25;

// An output of 80-column text lines. Text is UTF-8, a character a cell; '\n' ends a line, '\b'
// moves back one cell; a character written into the last column moves the cursor to the next line.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual void Clear() = 0;
  virtual void Write(std::string_view utf8) = 0;
  virtual void Flush() = 0;
  // Writes bytes as they are, after the pending text (the run-time report); false where the
  // output has no byte stream of its own, and the report goes to standard output.
  virtual bool WriteRaw(std::string_view bytes) {
    static_cast<void>(bytes);
    return false;
  }
};

// Thrown when standard output is gone (the reader of a pipe has closed it).
struct OutputClosed {};

// Thrown when standard output cannot be written for another reason (a full device, an I/O
// error): `error` is the errno value.
struct OutputFailed {
  int error;
};

}  // namespace fourier
