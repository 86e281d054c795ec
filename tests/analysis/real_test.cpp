// Storage precision, ranges and rounding of Real, and the run-time error report.
#include "analysis/real.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fourier {
namespace {

// Captures the report instead of writing it to standard output.
class CapturedReport : public RunErrorSink {
 public:
  CapturedReport() : previous_(SetRunErrorSink(this)) {}
  ~CapturedReport() override { SetRunErrorSink(previous_); }
  void WriteRunErrorReport(std::string_view report) override { text.assign(report); }
  std::string text;

 private:
  RunErrorSink* previous_;
};

// Runs fn, expects it to end the program with the given code, returns the report.
template <typename Fn>
std::string ExpectRunError(Fn fn, int code) {
  CapturedReport report;
  try {
    fn();
    ADD_FAILURE() << "no run-time error";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, code);
  }
  return report.text;
}

Extended Pow2(int e) {
  return std::ldexp(1.0L, e);
}

TEST(RealStore, RoundsToFortyBitsWithTiesAwayFromZero) {
  const Extended ulp = Pow2(-39);  // one unit in the last place for values in [1, 2)
  struct Case {
    Extended in, out;
  };
  const Case cases[] = {
      {1 + ulp, 1 + ulp},              // representable
      {1 + ulp / 2, 1 + ulp},          // a tie rounds away from zero
      {1 + 3 * ulp / 2, 1 + 2 * ulp},  // ... also from an odd neighbour
      {1 + ulp / 2 - Pow2(-63), 1},    // just below the tie
      {1 + ulp / 4, 1},                // nearer the lower neighbour
      {2 - ulp / 2, 2},                // carries into the exponent
      {Pow2(100) * (1 + ulp / 2), Pow2(100) * (1 + ulp)},
  };
  for (const Case& c : cases) {
    for (const int sign : {1, -1}) {
      EXPECT_EQ(Real::Store(sign * c.in).value(), sign * c.out)
          << "input " << static_cast<double>(c.in) << " sign " << sign;
    }
  }
}

#if LDBL_MANT_DIG == 64
TEST(RealStore, BitOperationsAgreeWithThePortableRounding) {
  // Random significands at exponents across and beyond the range, ties among them.
  std::mt19937_64 random(20261222);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    const int exponent = static_cast<int>(random() % 300) - 150;
    long double x =
        std::ldexp(static_cast<long double>(bits | (std::uint64_t{1} << 63)), exponent - 63);
    if (i % 4 == 0) x = std::ldexp(std::floor(std::ldexp(x, 40 - exponent)) + 0.5L, exponent - 40);
    if (i % 2 == 0) x = -x;
    long double fast = 0, portable = 0;
    const auto fast_outcome = detail::RoundToStorageX87(x, fast);
    const auto portable_outcome = detail::RoundToStoragePortable(x, portable);
    ASSERT_EQ(fast_outcome, portable_outcome) << static_cast<double>(x);
    if (fast_outcome == detail::StoreOutcome::kValue) {
      ASSERT_EQ(fast, portable) << static_cast<double>(x);
      ++compared;
    }
  }
  EXPECT_GT(compared, 100000);
  long double ignored = 0;
  EXPECT_EQ(detail::RoundToStorageX87(NAN, ignored), detail::StoreOutcome::kInvalid);
  EXPECT_EQ(detail::RoundToStorageX87(-HUGE_VALL, ignored), detail::StoreOutcome::kOverflow);
  EXPECT_EQ(detail::RoundToStorageX87(1e-4940L, ignored), detail::StoreOutcome::kZero);
}
#endif

#if FOURIER_X87_ARITHMETIC
// The x87 rounding of the hot loops against the bit operations: random significands across and
// beyond the range, exact ties and 40-bit values among them, and the edges where the bit
// operations take over.
TEST(RealStore, RegisterRoundingIsTheBitRoundingWhereverItApplies) {
  std::mt19937_64 random(15);
  std::vector<Extended> inputs = {0.0L,
                                  -0.0L,
                                  Pow2(-128),
                                  -Pow2(-128),
                                  Pow2(-129),
                                  1e-4940L,
                                  LDBL_TRUE_MIN,
                                  LDBL_MAX,
                                  -LDBL_MAX,
                                  HUGE_VALL,
                                  -HUGE_VALL,
                                  NAN,
                                  (2 - Pow2(-39)) * Pow2(126),
                                  (2 - Pow2(-40)) * Pow2(126),
                                  Pow2(-128) * (1 - Pow2(-41)),
                                  Pow2(-128) * (1 - Pow2(-50))};
  for (int i = 0; i < 4'000'000; ++i) {
    const int exponent = static_cast<int>(random() % 300) - 150;
    Extended x = std::ldexp(static_cast<Extended>(random() | (std::uint64_t{1} << 63)), -63);
    switch (i % 4) {
      case 0:  // exactly halfway between two 40-bit values
        x = (std::floor(std::ldexp(x, 39)) + 0.5L) / Pow2(39);
        break;
      case 1:  // a 40-bit value, or one a last bit off it
        x = std::floor(std::ldexp(x, 39)) / Pow2(39) + (random() % 3 - 1.0L) * Pow2(-63);
        break;
      default:
        break;
    }
    x = std::ldexp(x, exponent);
    inputs.push_back(random() % 2 ? -x : x);
  }
  int in_registers = 0;
  for (const Extended x : inputs) {
    Extended by_bits = 0, by_registers = 0;
    const detail::StoreOutcome outcome = detail::RoundToStorageX87(x, by_bits);
    if (!detail::RoundToStorageInRegisters(x, by_registers)) continue;
    ++in_registers;
    ASSERT_EQ(outcome, detail::StoreOutcome::kValue) << static_cast<double>(x);
    ASSERT_EQ(std::memcmp(&by_bits, &by_registers, 10), 0)
        << std::hexfloat << x << " gives " << by_registers << ", not " << by_bits;
  }
  // Inside the range (a little over half the random exponents) the registers do the work.
  EXPECT_GT(in_registers, 2'000'000);
  Extended ignored = 0;
  for (const Extended x : {0.0L, Pow2(-129), Extended{NAN}, HUGE_VALL, Pow2(127)}) {
    EXPECT_FALSE(detail::RoundToStorageInRegisters(x, ignored)) << static_cast<double>(x);
  }
}
#endif

// Inside the range the rounding by the split alone is Store's wherever it does not call a value
// short, and it calls short exactly the values of 41 significant bits or fewer (where ties are):
// random significands at every exponent of the range, ties and 40-bit values among them, and the
// range's edges.
TEST(RealStore, StoreLongWithinRangeIsStoreUnlessShort) {
  std::mt19937_64 random(16);
  const long double largest = (2 - std::ldexp(1.0L, -39)) * std::ldexp(1.0L, 126);
  std::vector<long double> inputs = {0.0L, std::ldexp(1.0L, -128), -std::ldexp(1.0L, -128), largest,
                                     -largest};
  for (int i = 0; i < 1'000'000; ++i) {
    const int exponent = static_cast<int>(random() % 254) - 128;
    long double x = std::ldexp(static_cast<long double>(random() | (std::uint64_t{1} << 63)), -63);
    if (i % 3 == 0) x = std::ldexp(std::floor(std::ldexp(x, 39)) + 0.5L, -39);         // a tie
    if (i % 3 == 1 && i % 2 == 0) x = std::ldexp(std::floor(std::ldexp(x, 39)), -39);  // 40 bits
    inputs.push_back(std::ldexp(random() % 2 ? -x : x, exponent));
  }
  int long_values = 0;
  for (const long double x : inputs) {
    bool short_value = false;
    const auto rounded =
        static_cast<long double>(Real::StoreLongWithinRange(x, short_value).value());
    const auto stored = static_cast<long double>(Real::Store(x).value());
#if FOURIER_X87_ARITHMETIC
    std::uint64_t significand = 0;
    std::memcpy(&significand, &x, sizeof significand);
    ASSERT_EQ(short_value, (significand & ((std::uint64_t{1} << 23) - 1)) == 0)
        << std::hexfloat << x;
#endif
    if (short_value) continue;
    ++long_values;
    ASSERT_EQ(std::memcmp(&rounded, &stored, 10), 0) << std::hexfloat << x;
  }
  EXPECT_GT(long_values, 300'000);
}

TEST(RealStore, StepIsTheRealNearestToOneThousandth) {
  char text[32];
  std::snprintf(text, sizeof text, "%.19Lf", static_cast<long double>(Real::Store(0.001L).value()));
  EXPECT_STREQ(text, "0.0009999999999994458");
}

TEST(RealStore, BelowTheRangeBecomesZero) {
  EXPECT_EQ(Real::Store(1e-40L).value(), 0);
  EXPECT_EQ(Real::Store(-1e-40L).value(), 0);
  EXPECT_EQ(Real::Store(Pow2(-128)).value(), Pow2(-128));
  EXPECT_FALSE(std::signbit(static_cast<long double>(Real::Store(-0.0L).value())));
}

TEST(RealStore, AboveTheRangeIsOverflow) {
  const Extended largest = (2 - Pow2(-39)) * Pow2(126);
  EXPECT_EQ(Real::Store(largest).value(), largest);
  EXPECT_EQ(Real::Store(-largest).value(), -largest);
  for (const Extended too_large :
       {Extended{1e39L}, Extended{-1e39L}, 2 * Pow2(126) * (1 - Pow2(-42)), Extended{HUGE_VALL}}) {
    // The report names the site that stored the value: here, this line of this test file.
    const unsigned line = __LINE__ + 1;
    const std::string report = ExpectRunError([&] { Real::Store(too_large); }, 205);
    EXPECT_EQ(report, "Runtime error 205 at " + FormatCodeSite({__FILE__, line}) + ".\n");
  }
  ExpectRunError([] { Real::Store(NAN); }, 207);
}

TEST(Round, TiesToEvenWithinThirtyTwoBits) {
  struct Case {
    Extended in;
    std::int32_t out;
  };
  const Case cases[] = {{0.5L, 0},
                        {1.5L, 2},
                        {2.5L, 2},
                        {-2.5L, -2},
                        {2.5000001L, 3},
                        {-0.4L, 0},
                        {2147483647.4L, 2147483647},
                        {-2147483648.5L, INT32_MIN},
                        {1999.9999999L, 2000}};
  for (const Case& c : cases) EXPECT_EQ(Round(c.in), c.out) << static_cast<double>(c.in);
}

TEST(Round, OutsideThirtyTwoBitsIsInvalidOperation) {
  // Beyond 32 bits, and at and beyond 2^63, where FISTP leaves the integer -2^63 itself.
  for (const long double x :
       {2147483647.5L, -2147483648.6L, 4e9L, -1e300L, (long double)NAN, 0x1p62L, -0x1.8p62L,
        -0x1p63L, 0x1p63L, 0x1p64L, HUGE_VALL, -HUGE_VALL}) {
    ExpectRunError([&] { Round(x); }, 207);
  }
}

TEST(RunErrorReport, NamesNumberModuleAndLine) {
  EXPECT_EQ(FormatRunErrorReport(RunErrorCode::kInvalidNumericFormat, {"/src/console/x.cpp", 42}),
            "Runtime error 106 at 0002:002A.\n");
  EXPECT_EQ(FormatCodeSite({"/home/plot/fourier/analysis/a.cpp", 0xABCDE}), "0001:BCDE");
  EXPECT_EQ(FormatCodeSite({"elsewhere.cpp", 7}), "0000:0007");
}

TEST(RealStoredDouble, IsTheValueExactly) {
  for (const long double v : {0.0L, 1.0L, -0.001L, 0x1p-128L, -0x1.fffffffffep126L, 16.38L}) {
    const Real r = Real::Store(v);
    const double d = r.StoredDouble();
    EXPECT_EQ(Extended(d), r.value()) << static_cast<double>(v);
    EXPECT_EQ(std::signbit(d), v < 0) << static_cast<double>(v);  // +0 for 0
    EXPECT_EQ(Real::OfStoredDouble(d), r) << static_cast<double>(v);
  }
}

// The hot loops keep their sums as doubles and round them by StoreNearby, which
// vouches for a double that lies more than 5 of its places from a halfway point between two
// 40-bit values, inside the storage range.
TEST(RealStoreNearby, VouchesAwayFromHalfwayPointsInsideTheRange) {
  struct Case {
    double nearby;
    bool doubtful;
    double stored;  // when vouched for
  };
  const double place = 0x1p-52;  // of values in [1, 2); a 40-bit place is 2^13 of them
  const double halfway = 1 + 0x1p-40;
  const double largest = 0x1.fffffffffep126;
  const Case cases[] = {
      {1.0, false, 1.0},
      {halfway - 6 * place, false, 1.0},
      {halfway - 5 * place, true, 0},
      {halfway, true, 0},
      {halfway + 5 * place, true, 0},
      {halfway + 6 * place, false, 1 + 0x1p-39},
      {-(halfway + 6 * place), false, -(1 + 0x1p-39)},
      {-(halfway - 6 * place), false, -1.0},
      {-(halfway + 4 * place), true, 0},
      {2 - 0x1p-40 + 6 * place, false, 2.0},  // carried into the next power of two
      {2 - 0x1p-40 - 6 * place, false, 2 - 0x1p-39},
      {1 - 0x1p-41 + 6 * place / 2, false, 1.0},  // the halfway point below 1, in places of 2^-53
      {1 - 0x1p-41 - 5 * place / 2, true, 0},
      {0x1p-128, false, 0x1p-128},
      {0x1p-128 * (1 - 0x1p-42), false, 0x1p-128},  // rounds up into the range
      {0x1p-128 * (1 - 0x1p-40), true, 0},          // below it
      {-0x1p-129, true, 0},
      {largest, false, largest},
      {largest + 0x1p86 - 6 * 0x1p74, false, largest},  // places of 2^74
      {largest + 0x1p86, true, 0},                      // a tie, and beyond the range
      {largest + 0x1p86 + 6 * 0x1p74, true, 0},
      {0x1p127, true, 0},
      {0.0, true, 0},
      {-0.0, true, 0},
      {HUGE_VAL, true, 0},
      {-NAN, true, 0},
      {NAN, true, 0},
  };
  for (const Case& c : cases) {
    bool doubtful = false;
    const double stored = Real::StoreNearby(c.nearby, doubtful);
    EXPECT_EQ(doubtful, c.doubtful) << c.nearby;
    if (c.doubtful) continue;
    EXPECT_EQ(stored, c.stored) << c.nearby;
    EXPECT_EQ(Real::OfStoredDouble(stored), Real::Store(Extended(c.nearby))) << c.nearby;
    EXPECT_EQ(Real::OfStoredDouble(stored).StoredDouble(), stored) << c.nearby;
    bool again = true;  // a doubt already found stays
    Real::StoreNearby(c.nearby, again);
    EXPECT_TRUE(again);
  }
}

}  // namespace
}  // namespace fourier
