// The pictures fitted to the interval, run as the built program: the curves across the screen,
// round grid steps and their labels, the same picture on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
#include "text_picture.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;
using testing::TextAlone;

class FitTest : public testing::TempDirTest {};

// A label in the 8x8 font at (x, y): where its glyphs have ink the picture is white (or yellow,
// where a curve passes over it); elsewhere in its box nothing is white.
void ExpectLabel(const testing::PngPicture& picture, int x, int y, const std::string& label) {
  const Screen expected = TextAlone(x, y, label, kWhite);
  int ink = 0;
  for (int row = y; row < y + 8 && row < kScreenHeight; ++row) {
    for (int column = x; column < x + 8 * static_cast<int>(label.size()); ++column) {
      if (column >= kScreenWidth) continue;
      const std::uint8_t seen = picture.At(column, row);
      if (expected.Pixel(column, row) == kWhite) {
        ++ink;
        EXPECT_TRUE(seen == kWhite || seen == kYellow) << label << " at " << column << "," << row;
      } else {
        EXPECT_NE(seen, kWhite) << label << " at " << column << "," << row;
      }
    }
  }
  EXPECT_GT(ink, 0) << label;
}

struct FittedCase {
  const char* l;
  double pixels_per_unit;                                // across
  std::vector<std::pair<double, std::string>> vertical;  // grid value and label
};

TEST_F(FitTest, PicturesFillTheScreenWithLabelledRoundGrids) {
  const FittedCase cases[] = {
      {"0.1",
       3200,
       {{-0.1, "-0.1"},
        {-0.08, "-0.08"},
        {-0.06, "-0.06"},
        {-0.04, "-0.04"},
        {-0.02, "-0.02"},
        {0, "0"},
        {0.02, "0.02"},
        {0.04, "0.04"},
        {0.06, "0.06"},
        {0.08, "0.08"}}},
      {"10",
       32,
       {{-10, "-10"},
        {-8, "-8"},
        {-6, "-6"},
        {-4, "-4"},
        {-2, "-2"},
        {0, "0"},
        {2, "2"},
        {4, "4"},
        {6, "6"},
        {8, "8"}}},
  };
  const std::vector<std::pair<int, std::string>> horizontal = {
      {0, "1.5"}, {58, "1"}, {117, "0.5"}, {233, "-0.5"}, {292, "-1"}};  // row, label
  constexpr int kAxisRow = 175, kAxisColumn = 320;
  for (const FittedCase& c : cases) {
    std::vector<std::uint8_t> first_run;
    for (int run_number = 0; run_number < 2; ++run_number) {
      std::filesystem::remove(Saved("all"));  // each run's picture is its own
      const ProcessResult run =
          RunProgram({"--fit", "--display=none", "--save-pictures=" + dir_.string()},
                     std::string(c.l) + "\n5\n1");
      ASSERT_EQ(run.exit_code, 0);
      const testing::PngPicture picture = ReadPng(Saved("all"));
      ASSERT_EQ(picture.width, kScreenWidth);
      if (run_number == 1) {
        EXPECT_TRUE(picture.indices == first_run) << "l = " << c.l << ": the same picture again";
        continue;
      }
      first_run = picture.indices;
      int left = kScreenWidth, right = -1;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          if (picture.At(x, y) != kYellow) continue;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
      EXPECT_GE(right - left + 1, kScreenWidth * 9 / 10) << "l = " << c.l;
      for (const auto& [value, label] : c.vertical) {
        const int column = kAxisColumn + static_cast<int>(std::lround(value * c.pixels_per_unit));
        EXPECT_EQ(picture.At(column, kScreenHeight - 1), value == 0 ? kWhite : kRed)
            << "l = " << c.l << ": a grid line at " << label;
        ExpectLabel(picture, column + 2, kAxisRow + 5, label);
      }
      for (const auto& [row, label] : horizontal) {
        // Looked at where f is on the other side of the x-axis, between vertical lines.
        const int beside = row < kAxisRow ? kAxisColumn - 40 : kAxisColumn + 40;
        EXPECT_EQ(picture.At(beside, row), kRed) << "a grid line at " << label;
        ExpectLabel(picture, kAxisColumn + 5, row + 2, label);
      }
    }
  }
}

}  // namespace
}  // namespace fourier
