// The console's cells on the screen: glyphs, erasing, wrapping and scrolling.
#include "platform/graphics/graphics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/graphics/font.hpp"
#include "platform/graphics/screen.hpp"

namespace fourier {
namespace {

TEST(ScreenTextOutput, CellsWrapEraseAndScroll) {
  Screen screen;
  ScreenTextOutput cells(screen);
  cells.Write("A");
  // The cell at the top-left corner holds the 8x14 glyph in light grey.
  const auto& a = kFont8x14['A'];
  for (int line = 0; line < 14; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      EXPECT_EQ(screen.Pixel(bit, line), (a[line] & (0x80 >> bit)) ? kLightGray : kBlack);
    }
  }
  cells.Write("\b \b");  // erased to black
  for (int line = 0; line < 14; ++line) {
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(screen.Pixel(bit, line), kBlack);
  }
  cells.Write(std::string(81, 'W'));  // the 81st character goes to the second row
  bool second_row = false;
  for (int x = 0; x < 8; ++x) {
    for (int y = 14; y < 28; ++y) second_row |= screen.Pixel(x, y) == kLightGray;
  }
  EXPECT_TRUE(second_row);
  for (int row = 1; row < kConsoleRows; ++row) cells.Write("\n");  // scrolls once
  bool top_row = false;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 14; ++y) top_row |= screen.Pixel(x, y) == kLightGray;
  }
  EXPECT_TRUE(top_row) << "the second row moved up to the top";
}

// The cells count characters: 80 letters of two bytes each fill a row, and each cell keeps the code
// point it shows, drawn with its 8x14 glyph (the font's '?' for one it lacks).
TEST(ScreenTextOutput, ACellIsACharacterNotAByte) {
  Screen screen;
  ScreenTextOutput cells(screen);
  std::string row;
  for (int i = 0; i < kConsoleColumns; ++i) row += "ä";
  cells.Write(row + "Ж中");
  ASSERT_EQ(screen.glyphs().size(), static_cast<std::size_t>(kConsoleColumns) + 2);
  const ScreenGlyph& last_of_row = screen.glyphs()[kConsoleColumns - 1];
  EXPECT_EQ(last_of_row.code_point, U'ä');
  EXPECT_EQ(last_of_row.x, 8 * (kConsoleColumns - 1));
  EXPECT_EQ(last_of_row.y, 0);
  for (const auto& [index, code_point, column] :
       {std::tuple{kConsoleColumns, U'Ж', 0}, std::tuple{kConsoleColumns + 1, U'中', 1}}) {
    const ScreenGlyph& glyph = screen.glyphs()[static_cast<std::size_t>(index)];
    EXPECT_EQ(glyph.code_point, code_point);
    EXPECT_EQ(glyph.y, 14) << "the second row";
    EXPECT_EQ(glyph.x, 8 * column);
    const Glyph<14>* found = FindGlyph8x14(code_point);
    const Glyph<14>& expected = found != nullptr ? *found : *FindGlyph8x14(U'?');
    for (int line = 0; line < 14; ++line) {
      for (int bit = 0; bit < 8; ++bit) {
        const bool set = expected[line] & (0x80 >> bit);
        EXPECT_EQ(screen.Pixel(glyph.x + bit, 14 + line), set ? kLightGray : kBlack);
      }
    }
  }
}

}  // namespace
}  // namespace fourier
