// World coordinates to pixels by the pictures' fixed scale.
#include <gtest/gtest.h>

#include "plot/plot.hpp"

namespace fourier {
namespace {

TEST(ScreenMapping, WorldPointsToPixels) {
  struct Case {
    Extended x, y;
    ScreenPoint point;
  };
  const Case cases[] = {{0, 0, {300, 200}},         {1, 1, {390, 120}},
                        {-1, -1, {210, 280}},       {-50, 0, {-4200, 200}},
                        {50, 0, {4800, 200}},       {0.5L, 0.03125L, {345, 198}},
                        {0, 0.09375L, {300, 192}},  // 80 y = 2.5 and 7.5: ties to even
                        {500, -600, {45300, 48200}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToScreen(Real::Store(c.x), Real::Store(c.y)), c.point) << static_cast<double>(c.x);
  }
}

}  // namespace
}  // namespace fourier
