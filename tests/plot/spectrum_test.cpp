// The coefficients' spectrum: its bars to one scale, the scale's labels, the current order's mark.
#include "plot/spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console_fakes.hpp"
#include "platform/graphics/graphics.hpp"
#include "series_fixture.hpp"
#include "text_picture.hpp"

namespace fourier {
namespace {

using testing::FakeClock;
using testing::RecordingOutput;
using testing::StringKeys;

// A bar found in the picture: the columns it fills and its rows.
struct Bar {
  int left, right;  // columns, inclusive
  int top, bottom;  // rows, inclusive
  int height() const { return bottom - top + 1; }
  double middle() const { return (left + right) / 2.0; }
};

// The bars of a colour between the rows kSpectrumTop and kSpectrumBottom, left to right: runs of
// neighbouring columns that have the colour there.
std::vector<Bar> BarsOf(const Screen& screen, std::uint8_t colour) {
  std::vector<Bar> bars;
  bool in_bar = false;
  for (int x = 0; x < kScreenWidth; ++x) {
    int top = -1, bottom = -1;
    for (int y = kSpectrumTop; y <= kSpectrumBottom; ++y) {
      if (screen.Pixel(x, y) != colour) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    if (top < 0) {
      in_bar = false;
      continue;
    }
    if (!in_bar) bars.push_back({x, x, top, bottom});
    Bar& bar = bars.back();
    bar.right = x;
    bar.top = std::min(bar.top, top);
    bar.bottom = std::max(bar.bottom, bottom);
    in_bar = true;
  }
  return bars;
}

struct Rig {
  Rig() : keys(""), console(keys, text, clock), graphics(console) {}
  const Screen& Draw(const SeriesSetup& setup, int current, bool gibbs = false) {
    graphics.InitGraph(kEgaDriver, kEgaHighMode);
    DrawSpectrum(setup, graphics, current, gibbs);
    return graphics.screen();
  }
  StringKeys keys;
  RecordingOutput text;
  FakeClock clock;
  Console console;
  Graphics graphics;
};

// l = 1, n = 7: the sine coefficients of the odd orders are 4 / (k pi), the others about 0. A
// student sees four yellow bars, at orders 1, 3, 5 and 7, falling as 1/k.
TEST(Spectrum, OddOrdersFallAsOneOverKAndEvenOrdersVanish) {
  const SeriesSetup setup = testing::FilledSetup(1, 7);
  Rig rig;
  const std::vector<Bar> bars = BarsOf(rig.Draw(setup, 7), kSineBarColour);
  ASSERT_EQ(bars.size(), 4u);
  const int orders[] = {1, 3, 5, 7};
  const double slot = (bars[1].middle() - bars[0].middle()) / 2;  // orders 1 and 3 are 2 apart
  EXPECT_GT(slot, 40) << "seven orders across the width";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const int k = orders[i];
    EXPECT_NEAR(bars[i].middle() - bars[0].middle(), (k - 1) * slot, 1) << "order " << k;
    EXPECT_NEAR(bars[i].height(), bars[0].height() / static_cast<double>(k), 1) << "order " << k;
    EXPECT_EQ(bars[i].bottom, bars[0].bottom) << "all stand on the zero line";
  }
  EXPECT_EQ(bars[0].top, kSpectrumTop) << "the largest reaches the top";
  EXPECT_TRUE(BarsOf(rig.graphics.screen(), kCosineBarColour).empty())
      << "every a_k is about 0.002 or less: less than half a pixel";
}

// The Gibbs view of the step, l = 1, n = 7 at order 3: the envelope 4/(k pi) through the tops of
// the odd bars within a pixel, the bars above order 3 dimmed.
TEST(Spectrum, TheGibbsViewDrawsTheEnvelopeAndDimsTheOrdersAbove) {
  const SeriesSetup setup = testing::FilledSetup(1, 7);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_NEAR(static_cast<double>(SpectrumEnvelope(setup, k)), 4 / (k * 3.1416), 1e-9) << k;
  }
  Rig rig;
  const std::vector<Bar> plain = BarsOf(rig.Draw(setup, 3), kSineBarColour);
  ASSERT_EQ(plain.size(), 4u);
  const Screen& gibbs = rig.Draw(setup, 3, true);
  EXPECT_EQ(BarsOf(gibbs, kSineBarColour).size(), 2u) << "orders 1 and 3";
  const std::vector<Bar> dimmed = BarsOf(gibbs, kDimSineBarColour);
  ASSERT_EQ(dimmed.size(), 2u) << "orders 5 and 7";
  EXPECT_NEAR(dimmed[0].middle(), plain[2].middle(), 0.5);
  const int orders[] = {1, 3, 5, 7};
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const int column = EnvelopeColumn(setup, orders[i]);
    EXPECT_NEAR(column, plain[i].middle(), 1) << "order " << orders[i];
    int nearest = kScreenHeight;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (gibbs.Pixel(column, y) == kEnvelopeColour) {
        nearest = std::min(nearest, std::abs(y - plain[i].top));
      }
    }
    EXPECT_LE(nearest, 1) << "the envelope at order " << orders[i];
  }
  EXPECT_TRUE(BarsOf(rig.Draw(setup, 3), kEnvelopeColour).empty()) << "none without the view";
}

// The bars of both signs to one scale, the sine's yellow left of the cosine's light cyan; the
// scale's labels at their values' rows.
TEST(Spectrum, BarsOfBothSignsStandOnOneScale) {
  SeriesSetup setup = testing::FilledSetup(1, 0);
  setup.n = 2;
  setup.b[1] = Real::Store(1);
  setup.a[1] = Real::Store(-0.5L);
  setup.b[2] = Real::Store(-0.25L);
  setup.a[2] = Real::Store(0.25L);
  const SpectrumScale scale = SpectrumScaleOf(setup);
  // 1 - (-0.5) = 1.5 units over the 270 rows: 180 pixels a unit, 0 at the row 40 + 180.
  EXPECT_EQ(scale.zero_row, 220);
  EXPECT_EQ(scale.Height(setup.b[1]), 180);
  EXPECT_EQ(scale.Height(setup.a[1]), -90);
  Rig rig;
  const Screen& screen = rig.Draw(setup, 1);
  const std::vector<Bar> sine = BarsOf(screen, kSineBarColour);
  const std::vector<Bar> cosine = BarsOf(screen, kCosineBarColour);
  ASSERT_EQ(sine.size(), 2u);
  ASSERT_EQ(cosine.size(), 2u);
  EXPECT_EQ(sine[0].top, kSpectrumTop);
  EXPECT_EQ(sine[0].bottom, 219);
  EXPECT_EQ(cosine[0].top, 221);
  EXPECT_EQ(cosine[0].bottom, kSpectrumBottom);
  EXPECT_EQ(cosine[1].top, 220 - 45);
  EXPECT_EQ(sine[1].bottom, 220 + 45);
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(sine[k].right + 1, cosine[k].left) << k;
  for (int x = kSpectrumLeft; x < kSpectrumRight; ++x) {
    ASSERT_EQ(screen.Pixel(x, 220), kWhite) << "the zero line at " << x;
  }
  // "1" at the row of the value 1 (40) and "-0.4" at that of -0.4 (292), right-aligned before
  // the bars, their middle on the row.
  for (const auto& [label, row] : {std::pair<std::string, int>{"1", 40}, {"-0.4", 292}}) {
    const int x = kSpectrumLeft - 4 - 8 * static_cast<int>(label.size());
    const Screen expected = testing::TextAlone(x, row - 4, label, kWhite);
    int ink = 0;
    for (int y = row - 4; y < row + 4; ++y) {
      for (int column = x; column < kSpectrumLeft - 4; ++column) {
        const bool has_ink = expected.Pixel(column, y) == kWhite;
        ink += has_ink;
        EXPECT_EQ(screen.Pixel(column, y) == kWhite, has_ink) << label << " at " << column;
      }
    }
    EXPECT_GT(ink, 0) << label;
  }
}

// The mark under the current order's bars, between its neighbours' bars; none for order 0.
TEST(Spectrum, MarksTheCurrentOrder) {
  const SeriesSetup setup = testing::FilledSetup(1, 7);
  Rig rig;
  const std::vector<Bar> bars = BarsOf(rig.Draw(setup, 7), kSineBarColour);
  ASSERT_EQ(bars.size(), 4u);
  // The white columns just below the bars (above the orders' labels, right of the scale's).
  const auto marked = [&](int current) {
    const Screen& screen = rig.Draw(setup, current);
    std::vector<int> columns;
    for (int x = kSpectrumLeft; x < kScreenWidth; ++x) {
      for (int y = kSpectrumBottom + 1; y < kSpectrumBottom + 10; ++y) {
        if (screen.Pixel(x, y) != kWhite) continue;
        columns.push_back(x);
        break;
      }
    }
    return columns;
  };
  const std::vector<int> six = marked(6);
  ASSERT_FALSE(six.empty());
  EXPECT_GT(six.front(), bars[2].right) << "right of order 5's bar";
  EXPECT_LT(six.back(), bars[3].left) << "left of order 7's bar";
  const std::vector<int> seven = marked(7);
  ASSERT_FALSE(seven.empty());
  EXPECT_LE(seven.front(), bars[3].left);
  EXPECT_GE(seven.back(), bars[3].right);
  EXPECT_TRUE(marked(0).empty());
}

// An even function's spectrum starts at order 0: the parabola's a0 = 1/3 stands left of its
// a_k = 4 (-1)^k / (k pi)^2 (falling as 1/k^2), and the scale fits the largest of them all, a0
// reaching the top and a_1 the bottom. The sines are about 0: no yellow bar.
TEST(Spectrum, AnEvenFunctionsConstantTermHasItsBar) {
  const SeriesSetup setup = testing::FilledSetup(1, 7, *FindTargetFunction("parabola"));
  Rig rig;
  const std::vector<Bar> bars = BarsOf(rig.Draw(setup, 0), kCosineBarColour);
  ASSERT_EQ(bars.size(), 8u) << "a0 ... a7";
  EXPECT_EQ(bars[0].top, kSpectrumTop) << "a0, the largest, reaches the top";
  EXPECT_EQ(bars[1].bottom, kSpectrumBottom) << "a1, the lowest, the bottom";
  const double slot = bars[1].middle() - bars[0].middle();
  for (std::size_t k = 1; k < bars.size(); ++k) {
    EXPECT_NEAR(bars[k].middle() - bars[0].middle(), k * slot, 1) << "order " << k;
    EXPECT_NEAR(bars[k].height(), bars[1].height() / static_cast<double>(k * k), 1.5)
        << "order " << k;
  }
  EXPECT_TRUE(BarsOf(rig.graphics.screen(), kSineBarColour).empty());
  // Order 0 is marked below a0's bar.
  bool marked = false;
  for (int x = bars[0].left; x <= bars[0].right; ++x) {
    marked = marked || rig.graphics.screen().Pixel(x, kSpectrumBottom + 5) == kWhite;
  }
  EXPECT_TRUE(marked);
}

}  // namespace
}  // namespace fourier
