// The scene: the grid, the axes, the labels and the target function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/plot.hpp"
#include "plot_rig.hpp"

namespace fourier {
namespace {

using testing::At;
using testing::Pixels;
using testing::Rig;
using testing::RowIs;

TEST(Scene, TargetCurveRunsAtMinusOneAndPlusOne) {
  struct Case {
    Extended l;
    int left, right;  // columns where the curve starts and ends (clipped to the screen)
  };
  const Case cases[] = {{1, 210, 390}, {3, 30, 570}, {5, 0, kScreenWidth - 1}};
  for (const Case& c : cases) {
    Rig rig(c.l);
    DrawScene(rig.setup, rig.graphics);
    const Pixels p = rig.Now();
    EXPECT_TRUE(RowIs(p, 280, c.left, 300, kWhite)) << static_cast<double>(c.l);
    EXPECT_TRUE(RowIs(p, 120, 300, c.right, kWhite)) << static_cast<double>(c.l);
    // The steep segment at the step, on the y-axis.
    for (int y = 120; y <= 280; ++y) EXPECT_EQ(At(p, 300, y), kWhite) << y;
    if (c.left > 0) {
      EXPECT_NE(At(p, c.left - 1, 280), kWhite);  // the grid row, red, beyond the curve
      EXPECT_NE(At(p, c.right + 1, 120), kWhite);
      EXPECT_NE(At(p, c.left + 1, 120), kWhite) << "no +1 run left of the step";
    }
  }
}

TEST(Scene, GridAxesAndLabels) {
  Rig rig(1);
  DrawScene(rig.setup, rig.graphics);
  const Pixels p = rig.Now();
  for (const int x : {30, 120, 210, 390, 480, 570}) {
    EXPECT_EQ(At(p, x, 60), kRed) << x;
    EXPECT_EQ(At(p, x, 330), kRed) << x;
    EXPECT_EQ(At(p, x + 1, 60), kBlack) << x;
  }
  for (const int y : {40, 120, 200, 280}) {
    EXPECT_EQ(At(p, 10, y), y == 200 ? kWhite : kRed) << y;
    EXPECT_EQ(At(p, 10, y + 1), kBlack) << y;
  }
  for (int y = 0; y < kScreenHeight; ++y) EXPECT_EQ(At(p, 300, y), kWhite) << "y-axis " << y;
  EXPECT_TRUE(RowIs(p, 200, 0, kScreenWidth - 1, kWhite)) << "x-axis";
  // The labels' pixels lie in their 8x8 boxes, in white.
  int label_pixels = 0;
  for (const auto& [left, top] : {std::pair{390, 205}, std::pair{305, 120}}) {
    for (int y = top; y < top + 8; ++y) {
      for (int x = left; x < left + 8; ++x) label_pixels += At(p, x, y) == kWhite && x != 300;
    }
  }
  EXPECT_GT(label_pixels, 16);
  EXPECT_EQ(rig.graphics.screen().colour(), kWhite) << "white stays the current colour";
}

TEST(Scene, EmptyGridShowsGridAxesAndLabelsOnly) {
  for (const Extended l : {0.0L, -1.0L}) {
    Rig rig(l, 2);
    DrawAllAtOnce(rig.setup, rig.graphics);
    const Pixels& p = rig.recorder.pictures.at(0);
    EXPECT_EQ(At(p, 250, 280), kRed);
    EXPECT_EQ(At(p, 350, 120), kRed);
    for (const std::uint8_t pixel : p) EXPECT_NE(pixel, kYellow);
  }
}

}  // namespace
}  // namespace fourier
