// The grid, the target function, the coefficients and the partial sums.
#include "analysis/series.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "series_fixture.hpp"

namespace fourier {
namespace {

SeriesSetup Computed(Extended l, std::int16_t n = 0) {
  return testing::FilledSetup(l, n);
}

TEST(Grid, StepCountFollowsTheInterval) {
  struct Case {
    Extended l;
    std::int32_t m;
  };
  // 2l/h for l = 0.00025 is a tie at one half and rounds to the even 0; 20 and -20 lie beyond
  // a 16-bit count and keep their true number of steps.
  const Case cases[] = {
      {1, 2000},         {0, 0},          {0.00025L, 0}, {2.5L, 5000},  {-1, -2000},
      {-16.38L, -32760}, {16.38L, 32760}, {20, 40000},   {-20, -40000}, {1000, 2000000},
      {1.0005L, 2001}};  // a fourth decimal: an odd number of steps
  for (const Case& c : cases) {
    SeriesSetup setup;
    SetUpGrid(setup, Real::Store(c.l));
    EXPECT_EQ(setup.m, c.m) << "l = " << static_cast<double>(c.l);
  }
}

TEST(Grid, StepCountBeyondThirtyTwoBitsIsInvalidOperation) {
  SeriesSetup setup;
  try {
    SetUpGrid(setup, Real::Store(2e6L));
    FAIL() << "no run-time error";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 207);
  }
}

TEST(Grid, UnitIntervalHasAThousandPointsOnEachSide) {
  const SeriesSetup setup = Computed(1);
  EXPECT_EQ(GridPoint(setup, 0), -1);
  EXPECT_NEAR(static_cast<double>(GridPoint(setup, setup.m)), 1.0, 1e-9);
  // The point that should be 0 comes out a hair below it.
  EXPECT_LT(GridPoint(setup, 1000), 0);
  EXPECT_NEAR(static_cast<double>(GridPoint(setup, 1000)), -5.5e-13, 0.1e-13);
  int below = 0, above = 0;
  for (std::int32_t i = 1; i <= setup.m; ++i) {
    const Real f = TargetValue(Real::Store(GridPoint(setup, i)));
    (f.value() == -1 ? below : above)++;
    EXPECT_EQ(f.value() == -1, i <= 1000) << i;
  }
  EXPECT_EQ(below, 1000);
  EXPECT_EQ(above, 1000);
}

TEST(TargetValue, StepsAtZero) {
  EXPECT_EQ(TargetValue(Real{}).value(), 1);
  EXPECT_EQ(TargetValue(Real::Store(std::ldexp(1.0L, -128))).value(), 1);
  EXPECT_EQ(TargetValue(Real::Store(-std::ldexp(1.0L, -128))).value(), -1);
  EXPECT_EQ(TargetValue(Real::Store(-1e30L)).value(), -1);
}

TEST(Coefficient, UnitIntervalApproximatesTheSquareWave) {
  const SeriesSetup setup = Computed(1, 3);
  EXPECT_NEAR(static_cast<double>(setup.b[1].value()), 1.2732, 1e-4);
  EXPECT_NEAR(static_cast<double>(setup.b[3].value()), 0.4244, 1e-4);
  EXPECT_NEAR(static_cast<double>(setup.a[1].value()), -0.0020, 1e-4);
  EXPECT_LT(std::fabs(static_cast<long double>(setup.a[0].value())), 1e-12L);
  EXPECT_LT(std::fabs(static_cast<long double>(setup.a[2].value())), 1e-11L);
  EXPECT_GT(std::fabs(static_cast<long double>(setup.a[2].value())), 1e-14L);
  // The signs that decide "0.00" or "-0.00" in the listing.
  EXPECT_GE(setup.a[0].value(), 0);
  EXPECT_LT(setup.a[1].value(), 0);
  EXPECT_GE(setup.a[2].value(), 0);
  EXPECT_LT(setup.a[3].value(), 0);
  EXPECT_GE(setup.b[2].value(), 0);
}

// An odd grid, l = 1.0005 with m = 2001: the points other than x_2001 = l pair off about 0, one
// more at +1 than at -1. So the constant term is the one point's h / 2l (about 0 on an even grid)
// and a_k is x_2001's term (-1)^k h / l alone (-2h / l on an even grid); the sines still approach
// the square wave's.
TEST(Coefficient, OddGridHasOneMorePointAboveZero) {
  const SeriesSetup setup = Computed(1.0005L, 3);
  ASSERT_EQ(setup.m, 2001);
  int below = 0;
  for (std::int32_t i = 1; i <= setup.m; ++i) {
    below += TargetValue(Real::Store(GridPoint(setup, i))).value() == -1;
  }
  EXPECT_EQ(below, 1000);
  const Extended one_point = setup.h.value() * 0.5L / setup.l.value();
  // 2001 additions, each rounded at a magnitude of up to 0.5.
  EXPECT_NEAR(static_cast<double>(setup.a[0].value()), static_cast<double>(one_point), 2e-9);
  EXPECT_NEAR(static_cast<double>(setup.b[1].value()), 1.2732, 1e-4);
  EXPECT_NEAR(static_cast<double>(setup.b[3].value()), 0.4244, 1e-4);
  EXPECT_LT(std::fabs(static_cast<long double>(setup.b[2].value())), 1e-5L);
  const Extended end_term = setup.h.value() / setup.l.value();
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(static_cast<double>(setup.a[k].value()),
                static_cast<double>(k % 2 == 1 ? -end_term : end_term), 1e-8)
        << k;
  }
}

TEST(Coefficient, KindsAndOrders) {
  const SeriesSetup setup = Computed(1);
  EXPECT_EQ(Coefficient(setup, kSine, 0), Coefficient(setup, kCosine, 0));
  EXPECT_EQ(Coefficient(setup, 3, 5).value(), 0);
  EXPECT_EQ(Coefficient(setup, 0, 5).value(), 0);
  EXPECT_NE(Coefficient(setup, kSine, 5).value(), 0);
}

TEST(Coefficient, EmptyGridGivesZeros) {
  for (const Extended l : {0.0L, -1.0L, -16.38L, 0.0002L}) {
    const SeriesSetup setup = Computed(l, 4);
    EXPECT_LE(setup.m, 0);
    for (int k = 0; k <= 4; ++k) {
      EXPECT_EQ(setup.a[k].value(), 0) << k;
      EXPECT_EQ(setup.b[k].value(), 0) << k;
    }
  }
}

TEST(PartialSum, OrderZeroIsTheConstantTerm) {
  const SeriesSetup setup = Computed(1, 3);
  for (const Extended x : {-1.0L, -0.3L, 0.0L, 0.7L, 5.0L}) {
    EXPECT_EQ(PartialSum(setup, Real::Store(x), 0), setup.a[0]);
    EXPECT_EQ(PartialSum(setup, Real::Store(x), -4), setup.a[0]);
  }
}

TEST(PartialSum, ApproachesTheStep) {
  const SeriesSetup setup = Computed(1, 5);
  EXPECT_NEAR(static_cast<double>(PartialSum(setup, Real::Store(0.5L), 1).value()), 1.27, 0.005);
  EXPECT_NEAR(static_cast<double>(PartialSum(setup, Real::Store(-0.5L), 5).value()), -1.0, 0.2);
  // At zero every sine vanishes.
  for (std::int16_t k = 0; k <= 5; ++k) {
    Extended cosines = setup.a[0].value();
    for (int j = 1; j <= k; ++j) cosines += setup.a[j].value();
    EXPECT_NEAR(static_cast<double>(PartialSum(setup, Real{}, k).value()),
                static_cast<double>(cosines), 1e-11);
  }
}

TEST(PartialSum, AccumulatorAfterEachHarmonicIsTheLowerOrder) {
  // Rounded after each harmonic, the running sum of order k passes through every lower order.
  const SeriesSetup setup = Computed(0.7L, 6);
  const Real x = Real::Store(0.123L);
  const Extended l = setup.l.value();
  Real s = setup.a[0];
  for (std::int16_t j = 1; j <= 6; ++j) {
    const SineCosine t = Trig::Of(((j * kPi) * x.value()) / l);
    s = Real::Store((s.value() + setup.a[j].value() * t.cos) + setup.b[j].value() * t.sin);
    EXPECT_EQ(PartialSum(setup, x, j), s) << j;
  }
}

}  // namespace
}  // namespace fourier
