// How good the computed series is: the closed-form integrals, and the overshoot and error of
// each order over the grid.
#include "analysis/accuracy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "series_fixture.hpp"

namespace fourier {
namespace {

TEST(Accuracy, IntegralsAndEmptyGrids) {
  const SeriesSetup forwards = testing::FilledSetup(1, 3);
  const SeriesSetup backwards = testing::FilledSetup(-1, 3);
  const SeriesSetup empty = testing::FilledSetup(0, 3);
  const Extended b1 = 2 * (1 - std::cos(3.1416L)) / 3.1416L;
  EXPECT_EQ(IntegralCoefficient(forwards, kSine, 1), b1);
  EXPECT_EQ(IntegralCoefficient(backwards, kSine, 1), -b1);
  EXPECT_EQ(IntegralCoefficient(forwards, kCosine, 2), 0);
  EXPECT_EQ(IntegralCoefficient(forwards, kSine, 0), 0) << "the constant term";
  EXPECT_FALSE(IntegralCoefficient(empty, kSine, 1));
  for (const SeriesSetup* setup : {&backwards, &empty}) {
    const std::vector<OrderAccuracy> accuracy = Accuracy(*setup, 3);
    ASSERT_EQ(accuracy.size(), 4u);
    for (const OrderAccuracy& order : accuracy) {
      EXPECT_FALSE(order.largest_inside);
      EXPECT_FALSE(order.rms_error);
    }
  }
  // Every machine cuts the grid the same way: the same bits as a plain sum over one piece.
  const std::vector<OrderAccuracy> accuracy = Accuracy(forwards, 3);
  Extended squares = 0, largest = -1e9L;
  for (std::int32_t i = 1; i <= forwards.m; ++i) {
    const Real x = Real::Store(GridPoint(forwards, i));
    const Extended s = PartialSum(forwards, x, 3).value();
    squares += (s - TargetValue(x).value()) * (s - TargetValue(x).value());
    if (x.value() > 0 && x.value() < 1) largest = std::max(largest, s);
  }
  EXPECT_EQ(*accuracy[3].largest_inside, largest);
  EXPECT_NEAR(static_cast<double>(*accuracy[3].rms_error),
              static_cast<double>(std::sqrt(static_cast<long double>(squares / forwards.m))),
              1e-15);
}

}  // namespace
}  // namespace fourier
