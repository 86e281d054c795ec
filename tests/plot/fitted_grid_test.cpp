// The round grid of the fitted pictures: its steps, its labels and the room between its lines.
#include "plot/fitted_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot/mapping.hpp"

namespace fourier {
namespace {

TEST(RoundStep, IsTheSmallestOneTwoOrFiveTimesAPowerOfTenAtOrAbove) {
  struct Case {
    Extended lowest, step;
  };
  const Case cases[] = {{1, 1},       {1.01L, 2},        {2, 2},  {2.5L, 5},        {5.0001L, 10},
                        {0.3L, 0.5L}, {0.0011L, 0.002L}, {9, 10}, {123456, 200000}, {1e-7L, 1e-7L}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<double>(RoundStepAtLeast(c.lowest)), static_cast<double>(c.step))
        << static_cast<double>(c.lowest);
  }
}

TEST(GridLabel, SixSignificantDigitsAtMost) {
  struct Case {
    Extended value;
    const char* label;
  };
  const Case cases[] = {{0, "0"},         {-0.5L, "-0.5"},          {0.1L * 3, "0.3"},
                        {2e-5L, "2e-05"}, {1234567, "1.23457e+06"}, {100000, "100000"},
                        {-1.5L, "-1.5"}};
  for (const Case& c : cases) EXPECT_EQ(GridLabel(c.value), c.label);
}

// The lines of a fitted picture for l: on the screen, in order, one at the origin, a round step
// apart, and far enough apart for the widest label and a gap.
class VerticalLines : public ::testing::TestWithParam<long double> {};

TEST_P(VerticalLines, FitTheirLabelsBetweenThem) {
  const Mapping mapping = FittedMapping(Real::Store(GetParam()));
  const std::vector<GridLine> lines = VerticalGridLines(mapping);
  ASSERT_GE(lines.size(), 3u);
  std::size_t widest = 0;
  for (const GridLine& line : lines) widest = std::max(widest, line.label.size());
  bool origin = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_GE(lines[i].pixel, 0);
    EXPECT_LT(lines[i].pixel, kScreenWidth);
    origin = origin || (lines[i].pixel == kScreenWidth / 2 && lines[i].label == "0");
    if (i == 0) continue;
    const std::int64_t gap = lines[i].pixel - lines[i - 1].pixel;
    EXPECT_GE(gap + 1, static_cast<std::int64_t>(widest * 8 + 12)) << lines[i].label;
  }
  EXPECT_TRUE(origin);
  // A round step: the first line right of the origin is at 1, 2 or 5 times a power of ten.
  const std::string& first = lines[lines.size() / 2 + 1].label;
  const long double step = std::strtold(first.c_str(), nullptr);
  const long double digit = std::round(step / std::pow(10.0L, std::floor(std::log10(step))));
  EXPECT_TRUE(digit == 1 || digit == 2 || digit == 5) << first;
  // The next smaller round step would crowd the labels: the lines are no more than the room
  // demands times 2.5 apart.
  const std::int64_t gap = lines[1].pixel - lines[0].pixel;
  EXPECT_LE(gap, static_cast<std::int64_t>((widest * 8 + 12) * 5 / 2 + 2)) << first;
}

INSTANTIATE_TEST_SUITE_P(Intervals, VerticalLines,
                         ::testing::Values(0.001L, 0.1L, 1.0L, 3.0L, 10.0L, 1000.0L, 1e6L, -2.0L));

TEST(HorizontalLines, HalfUnitsOverMinusOneAndAHalfToOneAndAHalf) {
  const std::vector<GridLine> lines = HorizontalGridLines(FittedMapping(Real::Store(1)));
  std::vector<std::string> labels;
  std::vector<std::int64_t> rows;
  for (const GridLine& line : lines) {
    labels.push_back(line.label);
    rows.push_back(line.pixel);
  }
  // 350 pixels for 3 units: 0.2 would leave 23 pixels between lines, less than three text heights.
  EXPECT_EQ(labels, (std::vector<std::string>{"-1", "-0.5", "0", "0.5", "1", "1.5"}));
  EXPECT_EQ(rows, (std::vector<std::int64_t>{292, 233, 175, 117, 58, 0}));
}

}  // namespace
}  // namespace fourier
