// The emulated extended arithmetic at its edges: ties at the 64th bit, a far smaller operand of
// the other sign, denormals, overflow, signed zeros, the conversion to double. Every expected
// value is exact in both x87 and binary128 long double; where long double is the x87 format the
// hardware is asked too, so the table itself is checked.
#include "analysis/soft_extended.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace fourier {
namespace {

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

struct Case {
  const char* what;
  long double a, b;
  Op op;
  long double expected;
};

// The operation on either type: the emulation and the x87.
template <typename Number>
Number Apply(Op op, Number a, Number b) {
  switch (op) {
    case Op::kAdd:
      return a + b;
    case Op::kSubtract:
      return a - b;
    case Op::kMultiply:
      return a * b;
    case Op::kDivide:
      return a / b;
  }
  return Number{};
}

bool SameValueAndSign(long double x, long double y) {
  return (x == y || (std::isnan(x) && std::isnan(y))) && std::signbit(x) == std::signbit(y);
}

const Case kCases[] = {
    {"tie, even below", 1, 0x1p-64L, Op::kAdd, 1},
    {"tie, even above", 1 + 0x1p-63L, 0x1p-64L, Op::kAdd, 1 + 0x1p-62L},
    {"above the tie", 1, 3 * 0x1p-64L, Op::kAdd, 1 + 0x1p-62L},
    {"a hair above the tie", 1, 0x1p-64L + 0x1p-127L, Op::kAdd, 1 + 0x1p-63L},
    {"other sign, far below", 1, 0x1p-100L, Op::kSubtract, 1},
    {"other sign, 65 places below", 1, 0x1p-65L + 0x1p-128L, Op::kSubtract, 1 - 0x1p-64L},
    {"other sign, exactly half below", 1, 0x1p-65L, Op::kSubtract, 1},
    {"cancellation", 1 + 0x1p-63L, 1, Op::kSubtract, 0x1p-63L},
    {"product tie, even", 1 + 0x1p-32L, 1 + 0x1p-32L, Op::kMultiply, 1 + 0x1p-31L},
    {"product tie, odd", 1 + 0x1p-63L, 1.5L, Op::kMultiply, 1.5L + 0x1p-62L},
    {"one third", 1, 3, Op::kDivide, 0xAAAAAAAAAAAAAAABp-65L},
    {"two thirds", 2, 3, Op::kDivide, 0xAAAAAAAAAAAAAAABp-64L},
    {"largest below one", 1 - 0x1p-64L, 1, Op::kDivide, 1 - 0x1p-64L},
    {"into the denormals", 0x1p-16382L, 2, Op::kDivide, 0x1p-16383L},
    {"denormal tie, even", 0x1p-16382L + 0x1p-16445L, 0.5L, Op::kMultiply, 0x1p-16383L},
    {"smallest denormal halved", 0x1p-16445L, 2, Op::kDivide, 0},
    {"smallest denormal, three quarters", 0x1p-16445L, 0.75L, Op::kMultiply, 0x1p-16445L},
    {"denormals added", 0x1p-16445L, 0x1p-16444L, Op::kAdd, 3 * 0x1p-16445L},
    {"denormal up to the smallest normal", 0x1p-16382L - 0x1p-16445L, 0x1p-16445L, Op::kAdd,
     0x1p-16382L},
    {"overflow", 0x1p16383L, 2, Op::kMultiply, HUGE_VALL},
    {"overflow by rounding", 0x1p16383L * (2 - 0x1p-63L), 0x1p16320L, Op::kAdd, HUGE_VALL},
    {"largest", 0x1p16383L * (2 - 0x1p-63L), 1, Op::kMultiply, 0x1p16383L * (2 - 0x1p-63L)},
    {"negative zeros", -0.0L, -0.0L, Op::kAdd, -0.0L},
    {"zeros of both signs", 0.0L, -0.0L, Op::kAdd, 0.0L},
    {"equal values", 1, 1, Op::kSubtract, 0.0L},
    {"negative times zero", -1, 0, Op::kMultiply, -0.0L},
    {"zero divided", -0.0L, 5, Op::kDivide, -0.0L},
    {"by zero", -1, 0, Op::kDivide, -HUGE_VALL},
    {"zero by zero", 0, 0, Op::kDivide, -NAN},  // the negative quiet NaN of an invalid operation
    {"infinities", HUGE_VALL, -HUGE_VALL, Op::kAdd, -NAN},
};

TEST(SoftExtended, EdgesOfTheArithmetic) {
  for (const Case& c : kCases) {
    const SoftExtended result = Apply(c.op, SoftExtended(c.a), SoftExtended(c.b));
    EXPECT_TRUE(SameValueAndSign(static_cast<long double>(result), c.expected)) << c.what;
#if LDBL_MANT_DIG == 64
    EXPECT_TRUE(SameValueAndSign(Apply(c.op, c.a, c.b), c.expected)) << c.what << " (x87)";
#endif
  }
}

// The division by a divisor's reciprocal, for every division of the table and at the edges of
// its own: quotients rounded either way (none of 64-bit values is exactly halfway), the largest
// and smallest significands, a denormal or special divisor (which the reciprocal leaves to the
// division), quotients at the edges of the normal range.
TEST(SoftExtended, DivisionByAReciprocalIsTheDivision) {
  for (const Case& c : kCases) {
    if (c.op != Op::kDivide) continue;
    const SoftExtended quotient =
        SoftExtended::Divisor(SoftExtended(c.b)).Divide(SoftExtended(c.a));
    EXPECT_TRUE(SameValueAndSign(static_cast<long double>(quotient), c.expected)) << c.what;
  }
  const long double most = 2 - 0x1p-63L;  // every significand bit set
  const Case more[] = {
      {"a hair above 1 - 2^-62", 1, 1 + 0x1p-62L, Op::kDivide, 1 - 0x1p-62L},
      {"a hair above 1 - 2^-63", 1, 1 + 0x1p-63L, Op::kDivide, 1 - 0x1p-63L},
      {"largest by smallest significand", most, 1, Op::kDivide, most},
      {"smallest by largest significand", 1, most, Op::kDivide, 0.5L + 0x1p-64L},
      {"by a denormal", 0x1p-16000L, 0x1p-16400L, Op::kDivide, 0x1p400L},
      {"into the denormals", 0x1p-16000L, 0x1p400L, Op::kDivide, 0x1p-16400L},
      {"to the smallest normal", 0x1p-16000L, 0x1p382L, Op::kDivide, 0x1p-16382L},
      {"to the largest", 0x1p16383L * most, 1, Op::kDivide, 0x1p16383L * most},
      {"beyond the largest", 0x1p16383L, 0.5L, Op::kDivide, HUGE_VALL},
      {"by infinity", 3, HUGE_VALL, Op::kDivide, 0},
      {"of zero", -0.0L, 3, Op::kDivide, -0.0L},
      {"by zero", 3, 0, Op::kDivide, HUGE_VALL},
      {"of a NaN", NAN, 3, Op::kDivide, NAN},
      {"by a NaN", 3, NAN, Op::kDivide, NAN},
  };
  for (const Case& c : more) {
    const SoftExtended quotient =
        SoftExtended::Divisor(SoftExtended(c.b)).Divide(SoftExtended(c.a));
    EXPECT_TRUE(SameValueAndSign(static_cast<long double>(quotient), c.expected)) << c.what;
    EXPECT_TRUE(SameValueAndSign(static_cast<long double>(SoftExtended(c.a) / SoftExtended(c.b)),
                                 c.expected))
        << c.what << " (division)";
#if LDBL_MANT_DIG == 64
    EXPECT_TRUE(SameValueAndSign(c.a / c.b, c.expected)) << c.what << " (x87)";
#endif
  }
}

// The two-word integer division by a reciprocal against the 128-bit integers' own: random
// divisors and dividends, divisors near 2^63 and 2^64, and dividends that need the second,
// rarely taken correction (found by search: none of the program's quotients has needed it).
TEST(SoftExtended, DivisionByAReciprocalOfIntegersIsExact) {
  using Wide = SoftExtended::Wide;
  struct Division {
    std::uint64_t high, low, d;
  };
  std::vector<Division> divisions = {
      {0x65bbc59908745a39, 0xffffffffed403ab9, 0x80031ef6682b84f5},
      {0x92a4dd508923c58c, 0xffffffffffffff25, 0x92a4dd508923c591},
      {0x79d436875149931f, 0xffffd046964f01f0, 0x800002990100a899},
      {0x53bb5d44d3a4be03, 0xdfd7d1f5e20c50ab, 0x800000007b70b316},
      {0x95cee34d19ccb6bc, 0xefb836b8f7f25c41, 0x95cee34d1ec4f4a7},
      {0x37e7d91047972626, 0xfffffffffffffe69, 0x8000000038fb5091},
      {0, 0, 0x8000000000000000},
      {0x7fffffffffffffff, 0xffffffffffffffff, 0x8000000000000000},
      {0xfffffffffffffffe, 0xffffffffffffffff, 0xffffffffffffffff},
  };
  std::mt19937_64 random(81);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t d = random() | (std::uint64_t{1} << 63);
    if (i % 3 == 0) d = (std::uint64_t{1} << 63) | (random() >> (1 + random() % 63));
    if (i % 3 == 1) d |= ~std::uint64_t{0} >> (random() % 64);
    divisions.push_back({random() % d, random(), d});
  }
  for (const Division& division : divisions) {
    const Wide numerator = (Wide{division.high} << 64) | division.low;
    const auto by_reciprocal = SoftExtended::DivideByReciprocal(
        division.high, division.low, division.d, SoftExtended::Reciprocal(division.d));
    ASSERT_EQ(by_reciprocal.quotient, static_cast<std::uint64_t>(numerator / division.d))
        << std::hex << division.high << ' ' << division.low << ' ' << division.d;
    ASSERT_EQ(by_reciprocal.remainder, static_cast<std::uint64_t>(numerator % division.d));
    const auto by_hardware = SoftExtended::DivideWide(division.high, division.low, division.d);
    ASSERT_EQ(by_hardware.quotient, by_reciprocal.quotient);
    ASSERT_EQ(by_hardware.remainder, by_reciprocal.remainder);
  }
}

// A count of units rounded to 64 bits as the addition of its two 64-bit halves rounds it: counts
// of up to 128 bits (ties at the 64th bit among them), units across the range, both signs; zero,
// and results beyond the normal range, are unusual.
TEST(SoftExtended, CountsOfUnitsRoundAsTheirSum) {
  using Wide = SoftExtended::Wide;
  std::mt19937_64 random(82);
  for (int i = 0; i < 200000; ++i) {
    const int bits = 1 + static_cast<int>(random() % 128);
    Wide magnitude = (((Wide{random()} << 64) | random()) >> (128 - bits)) | Wide{1} << (bits - 1);
    if (i % 3 == 0 && bits > 64) {  // a tie: the bits below the 64 kept are exactly one half
      magnitude = (magnitude >> (bits - 64) << (bits - 64)) | (Wide{1} << (bits - 65));
    }
    const bool negative = random() % 2 != 0;
    const int unit = static_cast<int>(random() % 400) - 200;
    bool unusual = false;
    const SoftExtended rounded =
        SoftExtended::PutTogether(SoftExtended::FromUnits(negative, magnitude, unit, unusual));
    SoftExtended sum = SoftExtended(static_cast<std::uint64_t>(magnitude >> 64)) * 0x1p64L +
                       SoftExtended(static_cast<std::uint64_t>(magnitude));
    for (int e = unit; e > 0; --e) sum = sum * 2;
    for (int e = unit; e < 0; ++e) sum = sum / 2;
    if (negative) sum = -sum;
    ASSERT_FALSE(unusual) << i;
    ASSERT_TRUE(rounded.significand() == sum.significand() &&
                rounded.sign_exponent() == sum.sign_exponent())
        << i;
  }
  bool unusual = false;
  SoftExtended::FromUnits(false, 0, 0, unusual);
  EXPECT_TRUE(unusual) << "zero";
  unusual = false;
  SoftExtended::FromUnits(false, 1, 16384, unusual);
  EXPECT_TRUE(unusual) << "beyond the range";
  unusual = false;
  SoftExtended::FromUnits(true, 1, -16383, unusual);
  EXPECT_TRUE(unusual) << "a denormal";
}

#if LDBL_MANT_DIG == 64
// The paths without branches against the x87 on random normal operands: exponents close
// together (ties and cancellation in sums) and far apart, sparse and dense significands, results
// near both ends of the normal range, and the division by each divisor's reciprocal.
TEST(SoftExtended, ArithmeticOfNormalValuesIsTheHardwaresBits) {
  std::mt19937_64 random(80);
  const auto significand = [&] {
    std::uint64_t bits = random();
    // NOLINTNEXTLINE(misc-redundant-expression): two calls of the generator, two numbers
    if (random() % 2) bits &= random() & random();  // sparse: exact halves are met
    return bits | (std::uint64_t{1} << 63);
  };
  const auto make = [&](int exponent) {
    long double x = std::ldexp(static_cast<long double>(significand()), exponent - 63);
    return random() % 2 ? -x : x;
  };
  const auto same_bits = [](long double hardware, SoftExtended soft) {
    return std::memcmp(&hardware, &soft, 8) == 0 &&
           std::memcmp(reinterpret_cast<const char*>(&hardware) + 8,
                       reinterpret_cast<const char*>(&soft) + 8, 2) == 0;
  };
  constexpr int kCentres[] = {0, -16382, 16383, -8191, 8191, -60, 60};
  for (int i = 0; i < 400000; ++i) {
    const int centre = kCentres[random() % 7];
    const int ea = centre + static_cast<int>(random() % 41) - 20;
    const int eb = random() % 4 == 0 ? ea - static_cast<int>(random() % 140)
                                     : static_cast<int>(random() % 33) - 16;
    const long double a = make(std::clamp(ea, -16382, 16383));
    const long double b = make(std::clamp(eb, -16382, 16383));
    const SoftExtended sa(a), sb(b);
    ASSERT_TRUE(same_bits(a + b, sa + sb)) << std::hexfloat << a << " + " << b;
    ASSERT_TRUE(same_bits(a - b, sa - sb)) << std::hexfloat << a << " - " << b;
    ASSERT_TRUE(same_bits(a * b, sa * sb)) << std::hexfloat << a << " * " << b;
    ASSERT_TRUE(same_bits(a / b, sa / sb)) << std::hexfloat << a << " / " << b;
    ASSERT_TRUE(same_bits(a / b, SoftExtended::Divisor(sb).Divide(sa)))
        << std::hexfloat << a << " / " << b << " by its reciprocal";
    ASSERT_EQ(static_cast<double>(a), static_cast<double>(sa)) << std::hexfloat << a;
  }
}
#endif

TEST(SoftExtended, ToDoubleRoundsToNearestEven) {
  struct ToDouble {
    long double in;
    double out;
  };
  const ToDouble cases[] = {
      {1 + 0x1p-53L, 1},                       // a tie: to the even neighbour
      {1 + 0x1p-53L + 0x1p-63L, 1 + 0x1p-52},  // above it
      {1 + 3 * 0x1p-53L, 1 + 0x1p-51},         // a tie from an odd neighbour
      {0x1p-1075L, 0},                         // half the smallest denormal
      {0x1.8p-1075L, 0x1p-1074},               // more than half of it
      {0x1.fffffffffffff8p-1023L, 0x1p-1022},  // a denormal that rounds up to a normal
      {0x1p1024L, HUGE_VAL},                   // beyond the range
      {-(0x1p1024L - 0x1p970L), -HUGE_VAL},    // rounds beyond it
      {-0.0L, -0.0},
      {3.1416L, 3.1416},
  };
  for (const ToDouble& c : cases) {
    const double converted = static_cast<double>(SoftExtended(c.in));
    EXPECT_TRUE(converted == c.out && std::signbit(converted) == std::signbit(c.out))
        << static_cast<double>(c.in);
#if LDBL_MANT_DIG == 64
    EXPECT_EQ(static_cast<double>(c.in), c.out) << "x87";
#endif
  }
}

TEST(SoftExtended, ConversionsInAreExact) {
  for (const double d : {0x1p-1074, 0x1.23456789abcdep-1030, -0x1.fffffffffffffp1023, 0.1}) {
    EXPECT_EQ(static_cast<long double>(SoftExtended(d)), static_cast<long double>(d)) << d;
    EXPECT_EQ(static_cast<double>(SoftExtended(d)), d);
  }
  for (const long long i : {0LL, -1LL, 2147483647LL, -2147483648LL, -9223372036854775807LL - 1}) {
    EXPECT_EQ(static_cast<long double>(SoftExtended(i)), static_cast<long double>(i)) << i;
  }
  EXPECT_TRUE(std::signbit(static_cast<long double>(SoftExtended(-0.0))));
}

TEST(SoftExtended, ComparisonsAsIeee) {
  const SoftExtended nan = SoftExtended(0.0) / SoftExtended(0.0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < SoftExtended(1) || nan > SoftExtended(1) || nan <= nan);
  EXPECT_TRUE(SoftExtended(-0.0) == SoftExtended(0.0));
  EXPECT_FALSE(SoftExtended(-0.0) < SoftExtended(0.0));
  EXPECT_TRUE(SoftExtended(0x1p-16445L) > SoftExtended(0.0));          // a denormal
  EXPECT_TRUE(SoftExtended(0x1p-16382L) > SoftExtended(0x1p-16383L));  // normal above denormal
  EXPECT_TRUE(SoftExtended(-2) < SoftExtended(-1));
  EXPECT_TRUE(SoftExtended(HUGE_VALL) > SoftExtended(0x1p16383L));
}

}  // namespace
}  // namespace fourier
