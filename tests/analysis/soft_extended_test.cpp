// The emulated extended arithmetic at its edges: ties at the 64th bit, a far smaller operand of
// the other sign, denormals, overflow, signed zeros, the conversion to double. Every expected
// value is exact in both x87 and binary128 long double; where long double is the x87 format the
// hardware is asked too, so the table itself is checked.
#include "analysis/soft_extended.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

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
