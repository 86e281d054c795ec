// The program's text as the bytes of an 80-column screen, its columns counted in characters.
#include "platform/text_console/screen_text.hpp"

#include "platform/text_console/text_output.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier {

void ScreenText::Clear(std::string& out) {
  column_ = 0;
  if (screen_ == Screen::kAnsi) out += "\x1b[H\x1b[2J";
}

void ScreenText::Write(std::string_view utf8, std::string& out) {
  ForEachCharacter(utf8, [&](char32_t character) { Put(character, out); });
}

void ScreenText::Put(char32_t character, std::string& out) {
  if (character == '\n') {
    column_ = 0;
    out += line_end_;
    return;
  }
  if (character == '\b') {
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
  out += codeset_.Encode(character);
  if (++column_ == kConsoleColumns) {
    column_ = 0;
    out += line_end_;
  }
}

}  // namespace fourier
