// The screen's characters over the symbols: each written by its code point in the terminal's
// codeset, a character the codeset lacks as '?'.
#include "platform/presenters/terminal_images/symbol_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/screen.hpp"
#include "platform/text_console/codeset.hpp"

namespace fourier {
namespace {

TEST(TextOverSymbols, EachCharacterInTheTerminalsCodeset) {
  Screen screen;
  screen.SetColour(kYellow);
  screen.OutText(0, 0, "Жä1");  // cells 1, 2 and 3 of the top row at 80 columns
  struct Case {
    const char* codeset;
    std::string zhe, a_umlaut;
  };
  const Case cases[] = {
      {"UTF-8", "Ж", "ä"},
      {"CP866", "\x86", "?"},
      {"KOI8-R", "\xf6", "?"},
      {"ISO-8859-1", "?", "\xe4"},
  };
  for (const Case& c : cases) {
    const std::string text =
        TextOverSymbols(screen, 80, 25, TerminalColours::k16, Codeset(c.codeset));
    // Each character after the move to its cell and its colours (bright yellow on black).
    const std::string yellow = ";93;40m";
    EXPECT_NE(text.find("\x1b[1;1H\x1b[0" + yellow + c.zhe), std::string::npos) << c.codeset;
    EXPECT_NE(text.find("\x1b[1;2H\x1b[0" + yellow + c.a_umlaut), std::string::npos) << c.codeset;
    EXPECT_NE(text.find("\x1b[1;3H\x1b[0" + yellow + "1"), std::string::npos) << c.codeset;
  }
}

}  // namespace
}  // namespace fourier
