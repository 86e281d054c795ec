// The grid, the target function, the coefficients and the partial sums.
#include "analysis/series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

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

// The register rounding of the sums takes its range test once per block
// (analysis/fast_series_x87.hpp): a Real sum and addends that are zero or at least 2^-65 (two of
// them at least 2^-64) never meet below the storage range, and a smaller addend can.

// 2^e, exactly, in either form of Extended.
Extended Pow2(int e) {
  Extended p = 1;
  for (; e > 0; --e) p = p * 2;
  for (; e < 0; ++e) p = p / 2;
  return p;
}

bool SameBits(Real a, Real b) {
  const auto x = static_cast<long double>(a.value()), y = static_cast<long double>(b.value());
  return std::memcmp(&x, &y, 10) == 0;
}

// Random values of a given number of significant bits near 2^exponent, of either sign.
class RandomValues {
 public:
  explicit RandomValues(std::uint64_t seed) : random_(seed) {}
  Extended Near(int exponent, int bits) {
    const std::uint64_t significand = (random_() | (std::uint64_t{1} << 63)) >> (64 - bits);
    const Extended x = Extended(significand) * Pow2(exponent - bits + 1);
    return random_() % 2 ? -x : x;
  }
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

 private:
  std::mt19937_64 random_;
};

// x is 0 or inside the storage range, where the rounding by the split alone is Store's unless
// it calls x short.
void ExpectWithinRange(Extended x) {
  const Extended magnitude = x < 0 ? -x : x;
  if (x != 0) {
    EXPECT_GE(magnitude, Pow2(kRealMinExponent)) << static_cast<double>(x);
  }
  bool short_value = false;
  const Real rounded = Real::StoreLongWithinRange(x, short_value);
  if (!short_value) {
    EXPECT_TRUE(SameBits(rounded, Real::Store(x))) << static_cast<double>(x);
  }
}

// A Real sum: +0, or 40 bits at an exponent around 2^-128, around 2^-66 or around 1.
Extended RandomSum(RandomValues& random) {
  constexpr int kCentres[] = {-127, -66, -65, -64, -20, 0};
  if (random.Below(10) == 0) return 0;
  return Real::Store(random.Near(kCentres[random.Below(6)] + random.Below(5) - 2, 40)).value();
}

// An addend for the sum s: zero, or at least 2^`least` in magnitude, often nearly -s.
Extended RandomAddend(RandomValues& random, Extended s, int least) {
  const Extended smallest = Pow2(least);
  Extended addend = 0;
  switch (random.Below(4)) {
    case 0:
      return random.Below(2) ? Extended(0) : -Extended(0);
    case 1:
      addend = random.Near(least + random.Below(70), 64);
      break;
    default:  // -s, give or take a few of its last 64-bit places
      addend = -s + Extended(random.Below(9) - 4) * (s < 0 ? -s : s) * Pow2(-63);
      break;
  }
  const Extended magnitude = addend < 0 ? -addend : addend;
  return magnitude >= smallest ? addend : smallest;
}

TEST(RoundingOfTheSums, AddendsOfAtLeastTwoToMinus65LeaveTheSumInTheRange) {
  RandomValues random(65);
  for (int i = 0; i < 300000; ++i) {
    const Extended s = RandomSum(random);
    ExpectWithinRange(s + RandomAddend(random, s, -65));
  }
}

TEST(RoundingOfTheSums, TwoProductsOfAtLeastTwoToMinus64LeaveTheSumInTheRange) {
  RandomValues random(64);
  for (int i = 0; i < 300000; ++i) {
    const Extended s = RandomSum(random);
    const Extended p = RandomAddend(random, s, -64);
    ExpectWithinRange((s + p) + RandomAddend(random, s + p, -64));
  }
}

TEST(RoundingOfTheSums, ASmallerAddendCanLeaveTheSumBelowTheRange) {
  // 40 bits at 2^-70 and a 64-bit addend that cancels all but its last place: 2^-133.
  const Extended s = Real::Store(Pow2(-70) * (1 + Pow2(-39))).value();
  const Extended x = s + -(Pow2(-70) * (1 + Pow2(-39) - Pow2(-63)));
  EXPECT_EQ(x, Pow2(-133));
  EXPECT_EQ(Real::Store(x).value(), 0);
}

// The terms as Coefficient adds them, one Store at a time.
HarmonicPair AddedOneByOne(const SeriesSetup& setup, std::int32_t plus_one, std::int32_t first,
                           const std::vector<HarmonicSineCosine>& trig, HarmonicPair pair) {
  for (std::size_t p = 0; p < trig.size(); ++p) {
    const Extended f = static_cast<std::int32_t>(first + p) < plus_one ? -1 : 1;
    const Extended f_times_h = f * setup.h.value();
    const Extended l = setup.l.value();
    pair.a = Real::Store(pair.a.value() + ((f_times_h * trig[p].cos) / l));
    pair.b = Real::Store(pair.b.value() + ((f_times_h * trig[p].sin) / l));
  }
  return pair;
}

TEST(RoundingOfTheSums, BlocksWithSmallSinesOrCosinesKeepTheRangeTest) {
  const SeriesSetup setup = Computed(1);
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);  // 1001
  const Extended h = setup.h.value();
  // Sums of 2^-100 and -2^-100, zero terms of both signs, then a term that cancels each sum but
  // for about 2^-153, which is stored as 0: at the start of a block, at its end, at the start of
  // the next, in the middle of a third.
  for (const std::int32_t first : {plus_one, std::int32_t{1}}) {
    const Extended f = first < plus_one ? -1 : 1;
    for (const std::size_t at : {0u, 63u, 64u, 150u}) {
      std::vector<HarmonicSineCosine> trig(at + 1);
      for (std::size_t p = 0; p < at; ++p) trig[p] = {p % 2 ? 0.0 : -0.0, p % 3 ? -0.0 : 0.0};
      // One place of t short of cancelling (the double nearest may cancel exactly).
      const double cancelling = std::nextafter(static_cast<double>(Pow2(-100) / (f * h)), 0.0);
      trig[at] = {cancelling, -cancelling};
      const HarmonicPair start{Real::Store(Pow2(-100)), Real::Store(-Pow2(-100))};
      const HarmonicPair expected = AddedOneByOne(setup, plus_one, first, trig, start);
      ASSERT_EQ(expected.a.value(), 0) << first << ' ' << at;
      ASSERT_EQ(expected.b.value(), 0) << first << ' ' << at;
      HarmonicPair pair = start;
      AddHarmonicTerms(setup, plus_one, first, trig, pair);
      EXPECT_TRUE(SameBits(pair.a, expected.a)) << first << ' ' << at;
      EXPECT_TRUE(SameBits(pair.b, expected.b)) << first << ' ' << at;
    }
  }
  // Sums of 2^-11 + m 2^-50 (m odd), to which a term h makes exact ties (h is a multiple of
  // 2^-49, the last place from 2^-10 on), Store's ties away from zero, in the middle of a block.
  for (const int m : {1, 3, 5, 7, -1, -3}) {
    const Extended s = Pow2(-11) + Extended(m) * Pow2(-50);
    std::vector<HarmonicSineCosine> trig(40, {0.0, 0.0});
    trig[20] = {-1.0, 1.0};
    const HarmonicPair start{Real::Store(s), Real::Store(-s)};
    const HarmonicPair expected = AddedOneByOne(setup, plus_one, plus_one, trig, start);
    HarmonicPair pair = start;
    AddHarmonicTerms(setup, plus_one, plus_one, trig, pair);
    EXPECT_TRUE(SameBits(pair.a, expected.a)) << m;
    EXPECT_TRUE(SameBits(pair.b, expected.b)) << m;
  }
  // Sines and cosines at and just below the least a block takes without its range test (2^-54
  // for l = 1 and h near 2^-10), and zeros, among ordinary ones, across f's change of sign.
  const double least = 0x1p-54;
  std::vector<HarmonicSineCosine> trig(300, {0.6, -0.8});
  for (std::size_t p = 0; p < trig.size(); p += 7) trig[p] = {p % 2 ? 0.0 : -0.0, 0.3};
  trig[64] = {least, -least};
  trig[128] = {std::nextafter(least, 0.0), 0.5};
  trig[192] = {0.25, -std::nextafter(least, 0.0)};
  for (const std::int32_t first : {plus_one, plus_one - 150, std::int32_t{1}}) {
    const HarmonicPair start{Real::Store(Pow2(-100)), Real{}};
    HarmonicPair pair = start;
    AddHarmonicTerms(setup, plus_one, first, trig, pair);
    const HarmonicPair expected = AddedOneByOne(setup, plus_one, first, trig, start);
    EXPECT_TRUE(SameBits(pair.a, expected.a)) << first;
    EXPECT_TRUE(SameBits(pair.b, expected.b)) << first;
  }
}

TEST(RoundingOfTheSums, PartialSumsWithTinyCoefficientsKeepTheRangeTest) {
  // At x = 0 the sum a_0 + a_1 cancels to 2^-159, stored as 0; a zero coefficient, a tiny one
  // and ordinary ones around them.
  SeriesSetup setup = Computed(1, 4);
  setup.a[0] = Real::Store(Pow2(-120) * (1 + Pow2(-39)));
  setup.a[1] = Real::Store(-Pow2(-120));
  setup.b[1] = Real{};
  setup.a[3] = Real::Store(Pow2(-70));
  const std::vector<Real> xs = {Real{}, Real::Store(0.25L), Real::Store(-0.5L), Real::Store(0.7L),
                                Real{}};
  std::vector<Real> sums(xs.size() * 5);
  PartialSumsAt(setup, xs, sums);
  for (std::size_t p = 0; p < xs.size(); ++p) {
    for (std::int16_t k = 0; k < 5; ++k) {
      EXPECT_TRUE(SameBits(sums[p * 5 + k], PartialSum(setup, xs[p], k))) << p << ' ' << k;
    }
  }
  EXPECT_EQ(sums[1].value(), 0);
  // Zero coefficients among ordinary ones, at points away from 0.
  {
    SeriesSetup zeros = Computed(1, 4);
    zeros.b[1] = Real{};
    zeros.a[2] = Real{};
    zeros.b[4] = Real{};
    const std::vector<Real> away = {Real::Store(0.25L), Real::Store(-0.5L), Real::Store(0.7L),
                                    Real::Store(-0.1L)};
    std::vector<Real> at_once(away.size() * 5);
    PartialSumsAt(zeros, away, at_once);
    for (std::size_t p = 0; p < away.size(); ++p) {
      for (std::int16_t k = 0; k < 5; ++k) {
        EXPECT_TRUE(SameBits(at_once[p * 5 + k], PartialSum(zeros, away[p], k))) << p << ' ' << k;
      }
    }
  }
  // At x = 0 the sums a_0 + a_1 of 2^-11 + m 2^-50 (m odd) and 0.001 (a multiple of 2^-49) are
  // exact ties, which Store takes away from zero; ordinary coefficients after them.
  for (const int m : {1, 3, -5}) {
    setup.a[0] = Real::Store(Pow2(-11) + Extended(m) * Pow2(-50));
    setup.a[1] = Real::Store(0.001L);
    setup.a[2] = Real::Store(0.3L);
    setup.b[2] = Real::Store(-0.3L);
    setup.a[3] = Real::Store(0.2L);
    PartialSumsAt(setup, xs, sums);
    for (std::size_t p = 0; p < xs.size(); ++p) {
      for (std::int16_t k = 0; k < 5; ++k) {
        EXPECT_TRUE(SameBits(sums[p * 5 + k], PartialSum(setup, xs[p], k))) << m << ' ' << p;
      }
    }
  }
}

// The emulation keeps its sums as doubles and takes Store's rounding from the double nearest the
// step's result unless that lies within a few of its places of a halfway point between two 40-bit
// values, or an operand's exponent is more than one above the result's: the steps that land
// there, on either side, at the halfway point itself, or after a drop of the exponent, give
// Store's bits.
TEST(RoundingOfTheSums, TermsLandingNearHalfwayPointsGiveStoresBits) {
  const SeriesSetup setup = Computed(1);
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  const Extended h = setup.h.value();
  RandomValues random(40);
  // A step's exact result at a halfway point M in [2^e, 2^(e+1)) and `offset` steps of
  // 2^(e-56) beyond it, from a sum s of exponent e + shift (shift 1: a term that cancels most
  // of s, of the exponent above the result's; shift -2 or less: a term nearly the result, whose
  // double is off by up to a place of it).
  for (const int e : {-120, -40, -1, 0, 3}) {
    for (const int shift : {-30, -2, -1, 0, 1}) {
      for (int offset = -96; offset <= 96; ++offset) {
        const Extended halfway =
            Pow2(e) * (1 + Extended(2 * random.Below(1 << 20) + 1) * Pow2(-40));
        const Extended s = Real::Store(random.Near(e + shift, 40)).value();
        const Extended wanted = halfway - s + Extended(offset) * Pow2(e - 56);
        for (const bool negative : {false, true}) {
          const std::int32_t first = negative ? plus_one : 1;  // f = +1 or -1
          const Extended f = first < plus_one ? -1 : 1;
          const Extended sign = negative ? -1 : 1;
          const auto t = static_cast<double>(sign * wanted / (f * h));
          std::vector<HarmonicSineCosine> trig(3, {0.0, 0.0});
          trig[1] = {t, -t};
          const HarmonicPair start{Real::Store(sign * s), Real::Store(-sign * s)};
          HarmonicPair pair = start;
          AddHarmonicTerms(setup, plus_one, first, trig, pair);
          const HarmonicPair expected = AddedOneByOne(setup, plus_one, first, trig, start);
          EXPECT_TRUE(SameBits(pair.a, expected.a)) << e << ' ' << shift << ' ' << offset;
          EXPECT_TRUE(SameBits(pair.b, expected.b)) << e << ' ' << shift << ' ' << offset;
        }
      }
    }
  }
}

TEST(RoundingOfTheSums, LongRunsOfTermsGiveStoresBits) {
  // Sums that hover around 1 and -1 (their exponent changing often), around 0 (cancelling), and
  // near the least Real, with sines and cosines from 2^-14 to 2^13 (terms from nearly nothing to
  // nearly the sum itself) and zeros, of both signs.
  const SeriesSetup setup = Computed(1);
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  RandomValues random(41);
  for (const Extended start_value : {Extended(1), Extended(0), Pow2(-127), Extended(-1)}) {
    std::vector<HarmonicSineCosine> trig(20000);
    for (auto& t : trig) {
      const int size = random.Below(28) - 14;
      const auto magnitude = static_cast<double>(random.Near(size, 53));
      t = {magnitude, size == 0 ? 0.0 : -magnitude / 3};
    }
    const HarmonicPair start{Real::Store(start_value), Real::Store(-start_value)};
    for (const std::int32_t first : {plus_one - 10000, std::int32_t{1}}) {
      HarmonicPair pair = start;
      AddHarmonicTerms(setup, plus_one, first, trig, pair);
      const HarmonicPair expected = AddedOneByOne(setup, plus_one, first, trig, start);
      EXPECT_TRUE(SameBits(pair.a, expected.a)) << static_cast<double>(start_value) << first;
      EXPECT_TRUE(SameBits(pair.b, expected.b)) << static_cast<double>(start_value) << first;
    }
  }
}

TEST(RoundingOfTheSums, PartialSumsLandingNearHalfwayPointsGiveStoresBits) {
  // At x = 0 every cosine is 1 and every sine 0, so the sum of order 1 is a_0 + a_1 exactly:
  // a_1 = 2^(e-41) (1 + m 2^-39) takes a_0 = 2^e to its halfway point and m of a_1's places
  // beyond it (m = 0: a tie), at exponents from the least Real to near the largest; with a_1
  // negative the halfway point is the one below 2^e. The next orders add to it as the tables do.
  SeriesSetup setup = Computed(1, 3);
  const std::vector<Real> xs(5, Real{});
  for (const int exponent : {-127, -60, -1, 0, 2, 125}) {
    for (int m = -6; m <= 6; ++m) {
      for (const bool below : {false, true}) {
        for (const bool negative : {false, true}) {
          const Extended sign = negative ? -1 : 1;
          const Extended step = Pow2(exponent - (below ? 42 : 41)) * (1 + Extended(m) * Pow2(-39));
          setup.a[0] = Real::Store(sign * Pow2(exponent));
          setup.a[1] = Real::Store(sign * (below ? -step : step));
          setup.a[2] = Real::Store(-setup.a[1].value());
          setup.a[3] = Real::Store(sign * Pow2(exponent - 1));
          std::vector<Real> sums(xs.size() * 4);
          PartialSumsAt(setup, xs, sums);
          for (std::size_t p = 0; p < xs.size(); ++p) {
            for (std::int16_t k = 0; k < 4; ++k) {
              EXPECT_TRUE(SameBits(sums[p * 4 + k], PartialSum(setup, xs[p], k)))
                  << exponent << ' ' << m << ' ' << below << ' ' << negative << ' ' << k;
            }
          }
        }
      }
    }
  }
}

TEST(RoundingOfTheSums, BothProductsOfAStepLandingOnAHalfwayPointTakeTheirOrder) {
  // At x = 0.25 both the cosine and the sine are about 0.7. From a_0 = 1, a_1 cos (about -2^-42)
  // takes the sum below 1, where its 64-bit places are half as large, and b_1 sin back above it:
  // in one order the sum of the two steps lands on the halfway point 1 + 2^-40 (which Store
  // rounds away from zero, to 1 + 2^-39), in the other a 64-bit place below it (rounded to 1).
  // Negated, the same below -1. The tables and the chains must add them in PartialSum's order,
  // the cosine's product first.
  struct Case {
    double a1, b1;
    bool up;  // the sum is 1 + 2^-39 in PartialSum's order (found on exact fractions)
  };
  const Case cases[] = {{-0x1.d15a4fb668p-42, 0x1.de6030a18ap-40, false},
                        {-0x1.01f903c94ep-41, 0x1.eb061c0f78p-40, true},
                        {-0x1.9e6576a1a6p-42, 0x1.d1a2ff3594p-40, true},
                        {-0x1.171cd69ea2p-41, 0x1.f5980239bap-40, false}};
  SeriesSetup setup = Computed(1, 1);
  const std::vector<Real> xs(5, Real::Store(0.25L));
  for (const Case& c : cases) {
    for (const Extended sign : {Extended(1), Extended(-1)}) {
      setup.a[0] = Real::Store(sign);
      setup.a[1] = Real::Store(sign * Extended(c.a1));
      setup.b[1] = Real::Store(sign * Extended(c.b1));
      const Real direct = PartialSum(setup, xs[0], 1);
      ASSERT_EQ(direct.value(), sign * (c.up ? 1 + Pow2(-39) : 1)) << c.a1;
      std::vector<Real> sums(xs.size() * 2), chain(2);
      PartialSumsAt(setup, xs, sums);
      PartialSums(setup, xs[0], chain);
      EXPECT_TRUE(SameBits(chain[1], direct)) << c.a1 << ' ' << static_cast<double>(sign);
      for (std::size_t p = 0; p < xs.size(); ++p) {
        EXPECT_TRUE(SameBits(sums[p * 2 + 1], direct)) << c.a1 << ' ' << static_cast<double>(sign);
      }
    }
  }
}

TEST(RoundingOfTheSums, PartialSumsOfWideRangingCoefficientsGiveStoresBits) {
  // Coefficients from 2^-20 to 2^20 of both signs and zeros, so that products reach and cancel
  // the sums, at points all over the interval: the table's sums against one chain per point.
  SeriesSetup setup = Computed(1, kMaxOrder);
  RandomValues random(42);
  for (int j = 0; j <= kMaxOrder; ++j) {
    setup.a[j] =
        random.Below(9) == 0 ? Real{} : Real::Store(random.Near(random.Below(41) - 20, 40));
    setup.b[j] =
        random.Below(9) == 0 ? Real{} : Real::Store(random.Near(random.Below(41) - 20, 40));
  }
  constexpr std::size_t kOrders = kMaxOrder + 1;
  std::vector<Real> xs;
  xs.reserve(402);
  for (int p = 0; p < 402; ++p) xs.push_back(Real::Store(random.Near(-random.Below(4), 40)));
  std::vector<Real> sums(xs.size() * kOrders), direct(kOrders);
  PartialSumsAt(setup, xs, sums);
  for (std::size_t p = 0; p < xs.size(); ++p) {
    PartialSums(setup, xs[p], direct);
    for (std::size_t k = 0; k < kOrders; ++k) {
      EXPECT_TRUE(SameBits(sums[p * kOrders + k], direct[k])) << p << ' ' << k;
    }
  }
}

TEST(HarmonicTrig, SinesAndCosinesOfEveryPointAreThoseOfItsAngle) {
  // The angles ((k pi) x) / l of the unrounded grid points, taken a block at a time, against
  // each one's own: for intervals with l a power of two, of 40 bits, near h and far above it, for
  // low and high orders, across the whole grid (hundreds of thousands of angles, among them those
  // whose last bit is decided beyond a double's reach).
  RandomValues random(43);
  for (const Extended l :
       {Extended(1), Real::Store(16.38L).value(), Real::Store(0.0123L).value(),
        Real::Store(random.Near(3, 40)).value(), Real::Store(-random.Near(0, 40)).value(),
        Extended(64), Real::Store(random.Near(7, 40)).value()}) {
    const SeriesSetup setup = Computed(l < 0 ? -l : l);
    for (const std::int16_t k : {1, 2, 37, 100}) {
      std::vector<HarmonicSineCosine> trig(static_cast<std::size_t>(setup.m));
      for (std::int32_t first = 1; first <= setup.m; first += 64) {
        const auto size = static_cast<std::size_t>(std::min(64, setup.m - first + 1));
        HarmonicTrig(setup, k, first, std::span(trig).subspan(first - 1, size));
      }
      for (std::int32_t i = 1; i <= setup.m; ++i) {
        const Extended angle = ((k * kPi) * GridPoint(setup, i)) / setup.l.value();
        const DoubleSineCosine t = SineCosineOf(static_cast<double>(angle));
        ASSERT_EQ(trig[i - 1].sin, t.sin) << static_cast<double>(l) << ' ' << k << ' ' << i;
        ASSERT_EQ(trig[i - 1].cos, t.cos) << static_cast<double>(l) << ' ' << k << ' ' << i;
      }
    }
  }
}

}  // namespace
}  // namespace fourier
