// Code page 866 text as the bytes of an 80-column screen.
#include "platform/text_console/screen_text.hpp"

#include "platform/text_console/text_output.hpp"

namespace fourier {

void ScreenText::Clear(std::string& out) {
  column_ = 0;
  if (screen_ == Screen::kAnsi) out += "\x1b[H\x1b[2J";
}

void ScreenText::Write(std::string_view cp866, std::string& out) {
  for (const char c : cp866) Put(c, out);
}

void ScreenText::Put(char cp866, std::string& out) {
  if (cp866 == '\n') {
    column_ = 0;
    out += line_end_;
    return;
  }
  if (cp866 == '\b') {
    if (column_ > 0) {
      --column_;
      out += '\b';
      return;
    }
    // Back across a line break: on a terminal up one line to its last column.
    column_ = kConsoleColumns - 1;
    out += screen_ == Screen::kAnsi ? "\x1b[A\x1b[79C" : "\b";
    return;
  }
  out += codeset_.FromCp866(std::string_view(&cp866, 1));
  if (++column_ == kConsoleColumns) {
    column_ = 0;
    out += line_end_;
  }
}

}  // namespace fourier
