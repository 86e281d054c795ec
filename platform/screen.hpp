// The graphics screen: 640x350 pixels of 16 palette colours, with the few drawing operations the
// pictures use. It knows nothing of terminals or windows.
#pragma once

#include <array>
#include <cstdint>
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

  // Text in the 8x8 font, its top-left corner at (x, y); only the glyphs' set pixels are drawn.
  void OutText(int x, int y, std::string_view cp866);

  // One 8x14 console cell at text column and row: the glyph in `colour` on black.
  void PutCell(int column, int row, unsigned char cp866, std::uint8_t colour);
  // Moves every cell row up by one, the bottom row black.
  void ScrollCellsUp();

  void SetPixel(std::int64_t x, std::int64_t y, std::uint8_t colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
      pixels_[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
    }
  }
  std::uint8_t Pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  std::span<const std::uint8_t> pixels() const { return pixels_; }

 private:
  std::vector<std::uint8_t> pixels_;
  std::uint8_t colour_ = kWhite;
};

}  // namespace fourier
