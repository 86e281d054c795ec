// The bytes of the 80-column screen: the text in the screen's codeset, its lines wrapped at the
// 80th character (not byte), a backspace at a line's start taken back across the break.
#include "platform/text_console/screen_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_console/codeset.hpp"

namespace fourier {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(ScreenText, ColumnsCountCharactersInEveryCodeset) {
  struct Case {
    const char* codeset;
    ScreenText::Screen screen;
    std::string text, bytes;
  };
  const std::string umlauts = Repeated("ä", 80);
  const Case cases[] = {
      // 80 two-byte letters fill the line: the 81st character starts the next.
      {"UTF-8", ScreenText::Screen::kPlain, umlauts + "x", umlauts + "\nx"},
      // A code page 866 terminal has no ä: a '?' for each, one cell each.
      {"CP866", ScreenText::Screen::kPlain, umlauts + "Жx", Repeated("?", 80) + "\n\x86x"},
      // Back across the break from the next line's start: up a line to its last column.
      {"UTF-8", ScreenText::Screen::kAnsi, umlauts + "\b", umlauts + "\n\x1b[A\x1b[79C"},
      // A byte that starts no character takes one cell, as '?'.
      {"UTF-8", ScreenText::Screen::kPlain, Repeated("\xFF", 80) + "y", Repeated("?", 80) + "\ny"},
      {"UTF-8", ScreenText::Screen::kPlain, Repeated("a", 79) + "Ж\b", Repeated("a", 79) + "Ж\n\b"},
  };
  for (const Case& c : cases) {
    const Codeset codeset(c.codeset);
    ScreenText text(codeset, c.screen, "\n");
    std::string out;
    text.Write(c.text, out);
    EXPECT_EQ(out, c.bytes) << c.codeset << ": " << c.text;
  }
}

}  // namespace
}  // namespace fourier
