// Pixels, lines and text of the graphics screen.
#include "platform/screen.hpp"

#include <algorithm>  // std::fill, std::max, std::min, std::copy

#include "platform/font.hpp"

namespace fourier {
namespace {

__extension__ using Int128 = __int128;  // products of two 64-bit coordinates

Int128 FloorDiv(Int128 a, Int128 b) {  // b > 0
  const Int128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Offset along the minor axis after `t` steps along the major axis: the nearest pixel to the
// true line, a tie going back towards the start (as the error-term form of Bresenham does).
Int128 MinorOffset(Int128 t, Int128 major, Int128 minor) {
  return FloorDiv(2 * t * minor + major - 1, 2 * major);
}

// The range of steps t in [0, steps] for which start + direction * t lies in [0, size).
bool VisibleSteps(std::int64_t start, int direction, std::int64_t steps, int size, Int128& first,
                  Int128& last) {
  Int128 low = direction > 0 ? -Int128{start} : Int128{start} - (size - 1);
  Int128 high = direction > 0 ? Int128{size - 1} - start : Int128{start};
  first = std::max<Int128>(low, 0);
  last = std::min<Int128>(high, steps);
  return first <= last;
}

}  // namespace

Screen::Screen() : pixels_(kScreenWidth * kScreenHeight, kBlack) {}

void Screen::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), kBlack);
  colour_ = kWhite;
}

void Screen::Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  const Int128 dx = Int128{x2} - x1, dy = Int128{y2} - y1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const Int128 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  // Walk the major axis, but only over the steps that land on the screen along it; the
  // minor axis is then computed for each step, so a far-away start costs nothing.
  const bool x_major = ax >= ay;
  const Int128 major = x_major ? ax : ay, minor = x_major ? ay : ax;
  Int128 first = 0, last = 0;
  const bool visible =
      x_major ? VisibleSteps(x1, sx, static_cast<std::int64_t>(ax), kScreenWidth, first, last)
              : VisibleSteps(y1, sy, static_cast<std::int64_t>(ay), kScreenHeight, first, last);
  if (!visible) return;
  for (Int128 t = first; t <= last; ++t) {
    const Int128 offset = major == 0 ? 0 : MinorOffset(t, major, minor);
    const Int128 x = x1 + sx * (x_major ? t : offset);
    const Int128 y = y1 + sy * (x_major ? offset : t);
    if (y >= 0 && y < kScreenHeight && x >= 0 && x < kScreenWidth) {
      SetPixel(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), colour_);
    }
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
