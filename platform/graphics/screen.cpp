// Pixels, lines and text of the graphics screen.
#include "platform/graphics/screen.hpp"

#include <algorithm>  // std::fill, std::max, std::min, std::copy

#include "platform/graphics/font.hpp"

namespace fourier {
namespace detail {

bool VisibleSteps(std::int64_t start, int direction, Int128 steps, int size, Int128& first,
                  Int128& last) {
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
  colour_ = kWhite;
}

void Screen::Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  RasterLine(x1, y1, x2, y2, [this](int x, int y) { pixels_[y * kScreenWidth + x] = colour_; });
}

void Screen::Fill(const PixelMask& mask) {
  const auto bits = mask.bits();
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] != 0) pixels_[i] = colour_;
  }
}

void Screen::OutText(int x, int y, std::string_view cp866) {
  for (const char c : cp866) {
    const auto& glyph = kFont8x8[static_cast<unsigned char>(c)];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[row] & (0x80 >> column)) SetPixel(x + column, y + row, colour_);
      }
    }
    x += 8;
  }
}

void Screen::PutCell(int column, int row, unsigned char cp866, std::uint8_t colour) {
  const auto& glyph = kFont8x14[cp866];
  for (int line = 0; line < 14; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool set = glyph[line] & (0x80 >> bit);
      SetPixel(column * 8 + bit, row * 14 + line, set ? colour : std::uint8_t{kBlack});
    }
  }
}

void Screen::ScrollCellsUp() {
  constexpr int kCellRow = 14 * kScreenWidth;
  std::copy(pixels_.begin() + kCellRow, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - kCellRow, pixels_.end(), kBlack);
}

}  // namespace fourier
