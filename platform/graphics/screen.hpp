// The graphics screen: 640x350 pixels of 16 palette colours, with the few drawing operations the
// pictures use. It knows nothing of terminals or windows.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace fourier {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

// The 16 colours of the default palette.
enum Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGray,
  kDarkGray,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

struct Rgb {
  std::uint8_t r, g, b;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The standard EGA colours of the default palette.
inline constexpr std::array<Rgb, 16> kDefaultPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

namespace detail {
__extension__ using Int128 = __int128;            // differences and sums of 64-bit coordinates
__extension__ using UInt128 = unsigned __int128;  // products of two such differences

// The range of steps t in [0, steps] for which start + direction * t lies in [0, size).
bool VisibleSteps(std::int64_t start, int direction, Int128 steps, int size, Int128& first,
                  Int128& last);
}  // namespace detail

namespace detail {

inline bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// RasterLine for a line whose ends are both on the screen, and so all of it: the error-term
// form of Bresenham's algorithm in plain ints, one step per pixel of the major axis.
template <typename Plot>
void RasterLineOnScreen(int x1, int y1, int x2, int y2, Plot plot) {
  const int dx = x2 >= x1 ? x2 - x1 : x1 - x2, dy = y2 >= y1 ? y2 - y1 : y1 - y2;
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  int x = x1, y = y1;
  if (dx >= dy) {
    for (int step = 0, error = 2 * dy - dx; step <= dx; ++step, x += sx, error += 2 * dy) {
      plot(x, y);
      if (error > 0) {
        y += sy;
        error -= 2 * dx;
      }
    }
  } else {
    for (int step = 0, error = 2 * dx - dy; step <= dy; ++step, y += sy, error += 2 * dx) {
      plot(x, y);
      if (error > 0) {
        x += sx;
        error -= 2 * dy;
      }
    }
  }
}

}  // namespace detail

// The pixels of a straight line from (x1, y1) to (x2, y2) that lie on the screen, each passed to
// plot(x, y), which is only ever called with 0 <= x < 640 and 0 <= y < 350. On the major axis
// every step is a pixel; on the other the nearest pixel to the true line, a tie going back
// towards the start (as the error-term form of Bresenham's algorithm does). Only the steps that
// land on the screen along the major axis are walked, so a far-away start costs nothing.
template <typename Plot>
void RasterLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, Plot plot) {
  // Most lines of the pictures lie wholly on the screen: those need no 128-bit walk.
  if (detail::OnScreen(x1, y1) && detail::OnScreen(x2, y2)) {
    return detail::RasterLineOnScreen(static_cast<int>(x1), static_cast<int>(y1),
                                      static_cast<int>(x2), static_cast<int>(y2), plot);
  }
  using detail::Int128;
  // The one way to the pixels: the walk below finds the visible steps along one axis only.
  const auto plot_on_screen = [&plot](Int128 x, Int128 y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
      plot(static_cast<int>(x), static_cast<int>(y));
    }
  };
  const Int128 dx = Int128{x2} - x1, dy = Int128{y2} - y1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const Int128 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const bool x_major = ax >= ay;
  const Int128 major = x_major ? ax : ay, minor = x_major ? ay : ax;
  Int128 first = 0, last = 0;
  const bool visible = x_major ? detail::VisibleSteps(x1, sx, ax, kScreenWidth, first, last)
                               : detail::VisibleSteps(y1, sy, ay, kScreenHeight, first, last);
  if (!visible) return;
  if (major == 0) return plot_on_screen(x1, y1);
  // offset(t) = floor((2 t minor + major - 1) / (2 major)): divided once at the first visible
  // step, then carried along with its remainder. With t minor = whole major + part, that is
  // whole + floor((2 part + major - 1) / (2 major)), and no product leaves 128 bits even for
  // ends 2^64 apart.
  using detail::UInt128;
  const Int128 denominator = 2 * major;
  const UInt128 product = static_cast<UInt128>(first) * static_cast<UInt128>(minor);
  const UInt128 whole = product / static_cast<UInt128>(major);
  const Int128 rest = 2 * static_cast<Int128>(product % static_cast<UInt128>(major)) + major - 1;
  Int128 offset = static_cast<Int128>(whole) + rest / denominator;
  Int128 remainder = rest % denominator;
  for (Int128 t = first; t <= last; ++t) {
    const Int128 x = x1 + sx * (x_major ? t : offset);
    const Int128 y = y1 + sy * (x_major ? offset : t);
    plot_on_screen(x, y);
    remainder += 2 * minor;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++offset;
    }
  }
}

// A set of screen pixels, for drawing lines apart (on other threads) and merging them.
class PixelMask {
 public:
  PixelMask() : bits_(kScreenWidth * kScreenHeight, 0) {}
  void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    RasterLine(x1, y1, x2, y2, [this](int x, int y) { bits_[y * kScreenWidth + x] = 1; });
  }
  void Merge(const PixelMask& other) {
    // Eight pixels at a time: every picture merges the masks of all its threads.
    static_assert(kScreenWidth * kScreenHeight % sizeof(std::uint64_t) == 0);
    for (std::size_t i = 0; i < bits_.size(); i += sizeof(std::uint64_t)) {
      std::uint64_t mine, theirs;
      std::memcpy(&mine, &bits_[i], sizeof mine);
      std::memcpy(&theirs, &other.bits_[i], sizeof theirs);
      mine |= theirs;
      std::memcpy(&bits_[i], &mine, sizeof mine);
    }
  }
  bool Has(int x, int y) const { return bits_[y * kScreenWidth + x] != 0; }
  std::span<const std::uint8_t> bits() const { return bits_; }

 private:
  std::vector<std::uint8_t> bits_;
};

// A character on the screen: of a text in the 8x8 font, or of a console cell (8x14), with its
// top-left pixel and colour, and its place in its text: the text's left edge and the index of
// the character in it (a console cell's text is its row). For presenters that show characters
// rather than pixels.
struct ScreenGlyph {
  int x = 0, y = 0;
  int height = 8;
  char32_t code_point = U' ';
  std::uint8_t colour = 0;
  int text_x = 0;
  int index = 0;
};

class Screen {
 public:
  Screen();

  // Every pixel black, the drawing colour white.
  void Reset();

  void SetColour(std::uint8_t colour) { colour_ = colour & 0x0F; }
  std::uint8_t colour() const { return colour_; }

  // A straight line between two points anywhere in the 64-bit plane, clipped to the screen: the
  // pixels drawn are exactly the on-screen pixels of the whole line. It starts at (x1, y1).
  void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

  // Every pixel of the mask in the current colour.
  void Fill(const PixelMask& mask);

  // Text (UTF-8) in the 8x8 font, its top-left corner at (x, y), a character every 8 pixels;
  // only the glyphs' set pixels are drawn. A character the font lacks is drawn as its '?'.
  void OutText(int x, int y, std::string_view utf8);

  // One 8x14 console cell at text column and row: the glyph in `colour` on black (the font's '?'
  // for a character it lacks).
  void PutCell(int column, int row, char32_t code_point, std::uint8_t colour);
  // Moves every cell row up by one, the bottom row black.
  void ScrollCellsUp();

  void SetPixel(std::int64_t x, std::int64_t y, std::uint8_t colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
      pixels_[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
    }
  }
  std::uint8_t Pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  // The characters that are on the screen now, in the order they were drawn: those of the texts
  // (blanks included), and the console cells that are not blank.
  std::span<const ScreenGlyph> glyphs() const { return glyphs_; }

 private:
  std::vector<std::uint8_t> pixels_;
  std::vector<ScreenGlyph> glyphs_;
  std::uint8_t colour_ = kWhite;
};

}  // namespace fourier
