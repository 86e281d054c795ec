// The screen's pixels: clipped lines, bitmap glyphs and the console's character cells.
#include "platform/graphics/screen.hpp"

#include <algorithm>
#include <vector>

#include "platform/graphics/font.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier {
namespace {

// The '?' glyph is dereferenced without a check, so the 8x8 font must contain it; the same holds
// for the 8x14 font below.
const Glyph<8>& Glyph8x8Of(char32_t code_point) {
  const Glyph<8>* glyph = FindGlyph8x8(code_point);
  return glyph != nullptr ? *glyph : *FindGlyph8x8(U'?');
}

const Glyph<14>& Glyph8x14Of(char32_t code_point) {
  const Glyph<14>* glyph = FindGlyph8x14(code_point);
  return glyph != nullptr ? *glyph : *FindGlyph8x14(U'?');
}

}  // namespace

namespace detail {

// From start -5 going up with size 640 and 100 steps, low is 5 and high is 644, so steps 5 to 100
// are visible. From 700 going down, low is 700 - 639 = 61. An empty range gives false.
bool VisibleSteps(std::int64_t start, int direction, Int128 steps, int size, Int128& first,
                  Int128& last) {
  // The start is widened before it is negated, since the lowest 64-bit value has no 64-bit
  // negative.
  const Int128 low = direction > 0 ? -Int128{start} : Int128{start} - (size - 1);
  const Int128 high = direction > 0 ? Int128{size - 1} - start : Int128{start};
  first = std::max<Int128>(low, 0);
  last = std::min<Int128>(high, steps);
  return first <= last;
}

}  // namespace detail

Screen::Screen() : pixels_(kScreenWidth * kScreenHeight, kBlack) {}

void Screen::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), kBlack);
  // The character list goes with the pixels, so that presenters reading glyphs() do not show text
  // that was wiped.
  glyphs_.clear();
  colour_ = kWhite;
}

void Screen::Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  RasterLine(x1, y1, x2, y2, [this](int x, int y) { pixels_[y * kScreenWidth + x] = colour_; });
}

void Screen::Fill(const PixelMask& mask) {
  // Mask and screen have the same size and row order, so one index serves both.
  const auto bits = mask.bits();
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] != 0) pixels_[i] = colour_;
  }
}

void Screen::OutText(int x, int y, std::string_view utf8) {
  // `x` moves on with each character, so the left edge is kept apart for the glyph records.
  const int text_x = x;
  int index = 0;
  ForEachCharacter(utf8, [&](char32_t c) {
    // The record holds the character asked for, even where the font lacks it and '?' is drawn.
    glyphs_.push_back({x, y, 8, c, colour_, text_x, index++});
    const Glyph<8>& glyph = Glyph8x8Of(c);
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The highest bit of a glyph's row is its leftmost pixel. SetPixel drops what falls
        // outside the screen.
        if (glyph[row] & (0x80 >> column)) SetPixel(x + column, y + row, colour_);
      }
    }
    x += 8;
  });
}

void Screen::PutCell(int column, int row, char32_t code_point, std::uint8_t colour) {
  // The cell is painted whole: the characters whose middle it covers are gone.
  const int left = column * 8, top = row * 14;
  // A text glyph at y = 10 has its middle at 14, so painting row 1 (14 to 27) removes it and
  // painting row 0 does not.
  std::erase_if(glyphs_, [&](const ScreenGlyph& g) {
    const int middle_x = g.x + 4, middle_y = g.y + g.height / 2;
    return middle_x >= left && middle_x < left + 8 && middle_y >= top && middle_y < top + 14;
  });
  // A blank still paints its cell black below but leaves no record.
  if (code_point != U' ') glyphs_.push_back({left, top, 14, code_point, colour, 0, column});
  const Glyph<14>& glyph = Glyph8x14Of(code_point);
  for (int line = 0; line < 14; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool set = glyph[line] & (0x80 >> bit);
      SetPixel(column * 8 + bit, row * 14 + line, set ? colour : std::uint8_t{kBlack});
    }
  }
}

void Screen::ScrollCellsUp() {
  constexpr int kCellRow = 14 * kScreenWidth;
  // The ranges overlap, which std::copy allows here because the destination begins before the
  // source.
  std::copy(pixels_.begin() + kCellRow, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - kCellRow, pixels_.end(), kBlack);
  for (ScreenGlyph& glyph : glyphs_) glyph.y -= 14;
  // Runs after the shift: a cell of row 0 is then at -14 and is dropped, one of row 1 is at 0 and
  // stays.
  std::erase_if(glyphs_, [](const ScreenGlyph& glyph) { return glyph.y < 0; });
}

}  // namespace fourier
