// Lines clipped to the screen, and bitmap text.
#include "platform/graphics/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "platform/graphics/font.hpp"

namespace fourier {
namespace {

using Pixel = std::pair<std::int64_t, std::int64_t>;

// The whole line by the error-term form of Bresenham's algorithm, without any clipping, keeping
// only the pixels that fall on the screen.
std::set<Pixel> ReferenceLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  std::set<Pixel> on_screen;
  const std::int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  const bool x_major = dx >= dy;
  const std::int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  std::int64_t x = x1, y = y1, error = 2 * minor - major;
  for (std::int64_t step = 0; step <= major; ++step) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) on_screen.insert({x, y});
    if (error > 0) {
      (x_major ? y : x) += x_major ? sy : sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    (x_major ? x : y) += x_major ? sx : sy;
  }
  return on_screen;
}

std::set<Pixel> DrawnPixels(const Screen& screen) {
  std::set<Pixel> drawn;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.Pixel(x, y) != kBlack) drawn.insert({x, y});
    }
  }
  return drawn;
}

TEST(ScreenLine, ClippingKeepsExactlyTheOnScreenPixelsOfTheWholeLine) {
  struct Case {
    std::int64_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-4200, 200, 4800, 200},    // the axis of the pictures, far beyond both sides
      {300, -4300, 300, 4500},    // and the vertical one
      {10, 10, 600, 300},         // wholly on the screen
      {-50, 20, 700, 330},        // across the left and the right edge
      {20, -80, 600, 420},        // across the top and the bottom edge
      {-100, -100, 800, 500},     // through two corners' neighbourhood
      {639, 349, 700, 400},       // from the bottom-right corner out
      {0, 0, -30, -7},            // from the top-left corner out
      {-3000, 349, 3000, 348},    // nearly flat along the last row
      {-9000, -37, 9000, 401},    // long, shallow, crossing top and bottom
      {321, -90000, 322, 90000},  // long and steep
      {700, 100, 800, 200},       // wholly off the screen
      {5, 5, 5, 5},               // a single point
  };
  for (const Case& c : cases) {
    for (const bool reversed : {false, true}) {
      Screen screen;
      if (reversed) {
        screen.Line(c.x2, c.y2, c.x1, c.y1);
      } else {
        screen.Line(c.x1, c.y1, c.x2, c.y2);
      }
      const std::set<Pixel> expected =
          reversed ? ReferenceLine(c.x2, c.y2, c.x1, c.y1) : ReferenceLine(c.x1, c.y1, c.x2, c.y2);
      EXPECT_EQ(DrawnPixels(screen), expected) << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << ","
                                               << c.y2 << ")" << (reversed ? " reversed" : "");
    }
  }
}

// Lines with both ends on the screen take a shorter way: random ones of every slope and length,
// from single points to corner to corner, against the whole line.
TEST(ScreenLine, LinesWhollyOnTheScreenAreTheWholeLine) {
  std::mt19937 random(15);
  const auto coordinate = [&](int size) {
    const int kind = static_cast<int>(random() % 4);
    if (kind == 0) return static_cast<int>(random() % 2) * (size - 1);  // an edge
    return static_cast<int>(random() % size);
  };
  for (int i = 0; i < 20000; ++i) {
    const int x1 = coordinate(kScreenWidth), y1 = coordinate(kScreenHeight);
    // Short ones (a curve's segments) as often as long ones.
    int x2 = coordinate(kScreenWidth), y2 = coordinate(kScreenHeight);
    if (i % 2 == 0) {
      x2 = std::clamp(x1 + static_cast<int>(random() % 5) - 2, 0, kScreenWidth - 1);
      y2 = std::clamp(y1 + static_cast<int>(random() % 61) - 30, 0, kScreenHeight - 1);
    }
    std::set<Pixel> plotted;
    std::size_t calls = 0;
    RasterLine(x1, y1, x2, y2, [&](int x, int y) {
      plotted.insert({x, y});
      ++calls;
    });
    ASSERT_EQ(plotted, ReferenceLine(x1, y1, x2, y2))
        << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    ASSERT_EQ(calls, plotted.size()) << "a pixel twice";
  }
}

TEST(ScreenLine, EveryPixelPassedOnLiesOnTheScreen) {
  struct Case {
    std::int64_t x1, y1, x2, y2;
    bool on_screen;  // whether the line has a pixel on the screen
  };
  // Zero-length segments whose column is on the screen but whose row is not (l = 0.001 has its
  // whole curve at row -40), and short ones along and beyond each edge.
  const Case cases[] = {
      {300, -40, 300, -40, false}, {300, 350, 300, 350, false}, {0, -1, 0, -1, false},
      {639, 350, 639, 350, false}, {-1, 0, -1, 0, false},       {640, 349, 640, 349, false},
      {0, 0, 0, 0, true},          {639, 349, 639, 349, true},  {10, -40, 20, -40, false},
      {10, 350, 20, 351, false},   {-5, 10, -1, 30, false},     {640, 10, 700, 12, false},
      {300, -40, 301, -40, false}, {0, -1, 639, -1, false},     {-1, 0, -1, 349, false},
      {-1, -1, 0, 0, true},        {640, 350, 639, 349, true},
  };
  for (const Case& c : cases) {
    std::set<Pixel> plotted;
    bool all_on_screen = true;
    RasterLine(c.x1, c.y1, c.x2, c.y2, [&](int x, int y) {
      all_on_screen &= x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
      plotted.insert({x, y});
    });
    const std::string name = "(" + std::to_string(c.x1) + "," + std::to_string(c.y1) + ")-(" +
                             std::to_string(c.x2) + "," + std::to_string(c.y2) + ")";
    EXPECT_TRUE(all_on_screen) << name;
    EXPECT_EQ(plotted, ReferenceLine(c.x1, c.y1, c.x2, c.y2)) << name;
    EXPECT_EQ(!plotted.empty(), c.on_screen) << name;
    PixelMask mask;  // the per-thread masks of the curves go the same way
    mask.Line(c.x1, c.y1, c.x2, c.y2);
    std::set<Pixel> in_mask;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (mask.Has(x, y)) in_mask.insert({x, y});
      }
    }
    EXPECT_EQ(in_mask, plotted) << name;
  }
}

TEST(ScreenLine, FarAxisIsTheWholeRow) {
  Screen screen;
  screen.SetColour(kWhite);
  screen.Line(4800, 200, -4200, 200);
  for (int x = 0; x < kScreenWidth; ++x) EXPECT_EQ(screen.Pixel(x, 200), kWhite) << x;
  EXPECT_EQ(DrawnPixels(screen).size(), static_cast<std::size_t>(kScreenWidth));
}

TEST(ScreenLine, EndpointsAtTheEndsOfThirtyTwoBits) {
  Screen flat;
  // Half way, at x = 0, the true line is at 175.5: the tie goes back towards the start.
  flat.Line(2000000000, 175, -2000000000, 176);
  std::set<Pixel> row;
  for (int x = 0; x < kScreenWidth; ++x) row.insert({x, 175});
  EXPECT_EQ(DrawnPixels(flat), row);

  Screen diagonal;
  diagonal.Line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  std::set<Pixel> cells;
  for (int i = 0; i < kScreenHeight; ++i) cells.insert({i, i});
  EXPECT_EQ(DrawnPixels(diagonal), cells);
}

TEST(ScreenLine, EndpointsAtTheEndsOfSixtyFourBits) {
  Screen flat;
  flat.Line(INT64_MAX, 175, INT64_MIN, 176);
  std::set<Pixel> row;
  for (int x = 0; x < kScreenWidth; ++x) row.insert({x, 175});
  EXPECT_EQ(DrawnPixels(flat), row);

  std::set<Pixel> cells;
  for (int i = 0; i < kScreenHeight; ++i) cells.insert({i, i});
  for (const bool reversed : {false, true}) {
    Screen diagonal;
    if (reversed) {
      diagonal.Line(INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN);
    } else {
      diagonal.Line(INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX);
    }
    EXPECT_EQ(DrawnPixels(diagonal), cells) << reversed;
  }
}

TEST(ScreenText, GlyphsAreDrawnAtTheirTopLeftCornerInTheCurrentColour) {
  Screen screen;
  screen.SetColour(kYellow);
  screen.OutText(390, 205, "1");
  const auto& glyph = kFont8x8['1'];
  int set = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= 390 && x < 398 && y >= 205 && y < 213;
      const bool expected = inside && (glyph[y - 205] & (0x80 >> (x - 390)));
      EXPECT_EQ(screen.Pixel(x, y), expected ? kYellow : kBlack) << x << "," << y;
      set += expected;
    }
  }
  EXPECT_GT(set, 8) << "the glyph of '1' has pixels";
}

TEST(ScreenText, CyrillicOfCodePage866HasGlyphs) {
  // Every letter of the message drawn in the pictures has pixels in both fonts.
  for (int byte = 0x80; byte <= 0xAF; ++byte) {
    bool any8 = false, any14 = false;
    for (const auto row : kFont8x8[byte]) any8 |= row != 0;
    for (const auto row : kFont8x14[byte]) any14 |= row != 0;
    EXPECT_TRUE(any8 && any14) << byte;
  }
  EXPECT_NE(kFont8x8[0x86], kFont8x8[0xA6]) << "Ж and ж differ";
}

// A text is UTF-8: each character is drawn 8 pixels on by its code point's glyph, the font's '?'
// for one it has none of (a Chinese letter) and for a byte that starts no character; the screen
// keeps each character's code point and its index in the text.
TEST(ScreenText, EachCharacterIsDrawnByItsCodePointsGlyph) {
  Screen screen;
  screen.SetColour(kWhite);
  screen.OutText(100, 50,
                 "Жä中\xFF"
                 "1");
  const char32_t drawn[] = {U'Ж', U'ä', U'中', U'?', U'1'};
  ASSERT_EQ(FindGlyph8x8(U'中'), nullptr);
  ASSERT_EQ(screen.glyphs().size(), std::size(drawn));
  for (std::size_t i = 0; i < std::size(drawn); ++i) {
    const ScreenGlyph& glyph = screen.glyphs()[i];
    EXPECT_EQ(glyph.code_point, drawn[i]) << i;
    EXPECT_EQ(glyph.index, static_cast<int>(i));
    EXPECT_EQ(glyph.x, 100 + 8 * static_cast<int>(i));
    const Glyph<8>* found = FindGlyph8x8(drawn[i]);
    const Glyph<8>& expected = found != nullptr ? *found : *FindGlyph8x8(U'?');
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool set = expected[y] & (0x80 >> x);
        EXPECT_EQ(screen.Pixel(glyph.x + x, 50 + y), set ? kWhite : kBlack)
            << i << ": " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace fourier
