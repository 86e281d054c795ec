// The sums of equal steps counted a binade at a time, against the same steps stored one by one:
// halfway cases of both roundings, binade boundaries both ways, the sum through zero, and the
// constant term of the step function over many l.
#include "analysis/fast_series_steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "analysis/series.hpp"

namespace fourier {
namespace {

Real OneByOne(Real s, Extended d, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) s = Real::Store(s.value() + d);
  return s;
}

Extended Power(int e) {
  return std::ldexp(1.0, e);
}

std::string Show(Real r) {
  return std::to_string(static_cast<double>(r.value()));
}

TEST(AddEqualSteps, MatchesTheStepsOneByOne) {
  // In the binade [1, 2): extended places u = 2^-63, stored ones U = 2^-39.
  const Extended u = Power(-63), U = Power(-39);
  struct Case {
    const char* name;
    Extended s;
    Extended d;
    std::int64_t count;
  };
  const Case cases[] = {
      {"half an extended place: the tie goes to the even s, nothing moves", 1.5L, u / 2, 1000},
      {"one and a half extended places: to even, below half a stored place", 1.5L, 3 * u / 2, 1000},
      {"half a stored place, moving out: away from zero, a place a step", 1.5L, U / 2, 100000},
      {"half a stored place, moving in: away from zero, nothing moves", -1.5L, U / 2, 100000},
      {"the same, negative increment moving out", -1.5L, -U / 2, 100000},
      {"a tie after the extended rounding (to even, then away)", 1.25L, U / 2 + u / 2, 100000},
      {"the same moving in", -1.25L, U / 2 + u / 2, 100000},
      {"just above half a stored place", 1.75L, U / 2 + u, 100000},
      {"just below half a stored place", 1.75L, U / 2 - u, 100000},
      {"one and a half stored places", 1.0L, 3 * U / 2, 100000},
      {"the top of the binade reached exactly", 2.0L - 64 * U, U, 100},
      {"past the top into the next binade, where the ties go otherwise", 2.0L - 64 * U, U / 2, 300},
      {"down through the bottom into the binade below", 1.0L + 64 * U, -U / 2, 300},
      {"from zero up through many binades", 0.0L, 0.0005L / 3, 2000000},
      {"from zero down through many binades", 0.0L, -0.0005L / 1000, 2000000},
      {"through zero from below", -1.0L, 0.001L / 7, 30000},
      {"through zero from above", 0.75L, -0.0003L, 30000},
      {"an increment as large as the sum", 1.0L, 1.0L, 40},
      {"increments larger than the sum", 0.001L, 3.0L, 40},
      {"a sum that stops growing", 1000.0L, 1e-10L, 1000000},
      {"near the bottom of the storage range, into zero", 3 * Power(-128), -Power(-129), 10},
      {"tiny steps near the bottom of the range", Power(-127), Power(-165) * 3, 100000},
      {"no steps", 1.5L, 0.1L, 0},
      {"one step", 1.5L, 0.1L, 1},
  };
  for (const Case& c : cases) {
    const Real s = Real::Store(c.s);
    const Real expected = OneByOne(s, c.d, c.count);
    EXPECT_EQ(AddEqualSteps(s, c.d, c.count), expected) << c.name << ": " << Show(expected);
  }
}

// Random sums: their start, a binade's places, increments around them (ties among them), counts.
TEST(AddEqualSteps, MatchesTheStepsOneByOneOverRandomSums) {
  std::mt19937_64 random(36);
  std::uniform_int_distribution<int> exponent(-30, 4), places(0, 40), count(1, 4000);
  std::uniform_real_distribution<double> fraction(1.0, 2.0);
  std::uniform_int_distribution<int> choice(0, 5);
  for (int trial = 0; trial < 3000; ++trial) {
    const int e = exponent(random);
    const bool start_at_zero = choice(random) == 0;
    const double start = start_at_zero ? 0.0 : std::ldexp(fraction(random), e);
    const Real s = Real::Store(choice(random) % 2 == 0 ? start : -start);
    // An increment some places of the binade large: a tie of the stored places, a tie of the
    // extended ones, or any value.
    const int size = places(random);
    Extended d = 0;
    switch (choice(random)) {
      case 0:
        d = Power(e - 39 + size % 12) * (std::uniform_int_distribution<int>(0, 50)(random) + 0.5L);
        break;
      case 1:
        d = Power(e - 63 + size) * (std::uniform_int_distribution<int>(0, 50)(random) + 0.5L);
        break;
      default:
        d = Power(e - 40 + size % 16) * static_cast<Extended>(fraction(random)) / 3;
        break;
    }
    if (choice(random) % 2 == 0) d = -d;
    const std::int64_t steps = count(random);
    const Real expected = OneByOne(s, d, steps);
    ASSERT_EQ(AddEqualSteps(s, d, steps), expected)
        << "trial " << trial << ": s " << Show(s) << ", d " << static_cast<double>(d) << ", "
        << steps << " steps";
  }
}

SeriesSetup GridFor(Extended l) {
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(l));
  return setup;
}

void ExpectTheOneByOneSum(const SeriesSetup& setup) {
  const Real direct = Coefficient(setup, kCosine, 0);
  EXPECT_EQ(ConstantTermOfStep(setup), direct) << "l " << Show(setup.l) << ", m " << setup.m;
  EXPECT_EQ(ConstantTerm(setup), direct) << "l " << Show(setup.l);
  EXPECT_EQ(ConstantTermOneByOne(setup), direct) << "l " << Show(setup.l);
}

TEST(ConstantTermOfStep, IsTheOneByOneSum) {
  // Grids of one point, points on zero or beside it, the usual lengths, a long grid, none.
  const Extended lengths[] = {0.0005L, 0.001L,   0.0015L, 0.0125L, 0.5L,     1.0L, 3.1416L,
                              16.38L,  99.9995L, 100.0L,  1000.0L, 2500.25L, 0.0L, -2.0L};
  for (const Extended l : lengths) ExpectTheOneByOneSum(GridFor(l));
}

TEST(ConstantTermOfStep, IsTheOneByOneSumOverASweepOfLengths) {
  // l from 0.0005 to about 150, 1.5 % apart, and odd thousandths between.
  for (double l = 0.0005; l < 150; l *= 1.015) ExpectTheOneByOneSum(GridFor(l));
  for (int thousandths = 1; thousandths < 400; thousandths += 7) {
    ExpectTheOneByOneSum(GridFor(thousandths * 0.001L + 0.0005L));
  }
}

}  // namespace
}  // namespace fourier
