// The bytes that show the program's text (UTF-8) on an 80-column screen: the text in the screen's
// codeset, a line wrapped at the 80th character, a backspace at the start of a line taken back
// across the line break.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_console/codeset.hpp"

namespace fourier {

class ScreenText {
 public:
  enum class Screen {
    kAnsi,   // a terminal: clears with ANSI sequences, goes up a line to its last column
    kPlain,  // the plain transcript a pipe gets: no clears, a backspace as it is
  };
  ScreenText(const Codeset& codeset, Screen screen, std::string_view line_end)
      : codeset_(codeset), screen_(screen), line_end_(line_end) {}

  // Appends to `out` the bytes of a clear, and of the text.
  void Clear(std::string& out);
  void Write(std::string_view utf8, std::string& out);

 private:
  void Put(char32_t character, std::string& out);

  const Codeset& codeset_;
  Screen screen_;
  std::string line_end_;
  int column_ = 0;
};

}  // namespace fourier
