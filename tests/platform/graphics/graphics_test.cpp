// The console's cells on the screen: glyphs, erasing, wrapping and scrolling.
#include "platform/graphics/graphics.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace fourier
