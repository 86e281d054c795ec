// The syntax of the numbers read and the fixed-point format of the numbers written.
#include "platform/text_console/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

namespace fourier {
namespace {

TEST(FirstToken, SkipsBlanksAndControlCharactersAndEndsAtTheNext) {
  EXPECT_EQ(FirstToken("  \t\x01 1.5 2 3"), "1.5");
  EXPECT_EQ(FirstToken("abc\x7f"
                       "def"),
            "abc\x7f"
            "def");
  EXPECT_EQ(FirstToken("1,5"), "1,5");
  EXPECT_EQ(FirstToken(" \t "), "");
  EXPECT_EQ(FirstToken(""), "");
}

TEST(ParseReal, AcceptsTheNumberSyntax) {
  struct Case {
    const char* text;
    long double value;
  };
  const Case cases[] = {
      {"5", 5},
      {"5.", 5},
      {".5", 0.5L},
      {"-.5", -0.5L},
      {"+2", 2},
      {"1e5", 1e5L},
      {"2.5E-3", 2.5e-3L},
      // The point stands for the digits: alone, signed or with an exponent it is 0.
      {".", 0},
      {"-.", 0},
      {".e5", 0},
      {"+.E-7", 0},
      {"-0", 0},
      {"1e-4998", 0},
      {"0e4998", 0},  // the largest exponent, whatever the digits before it
      // Below the smallest extended value: it underflows to 0, however far.
      {"1e-4999", 0},
      {"1e-5000", 0},
      {"-1e-5000", 0},
      {"1e-99999999999999999999", 0},
      {"1e-4951", 0},  // less than half the smallest
      {"3.7e-4951", std::numeric_limits<long double>::denorm_min()},
      // The exponent alone decides nothing: this one is well inside.
      {"1000000000000000000000000000000000000000000000000000000000000e-5000", 1e-4940L},
      {"1.1e4932", 1.1e4932L},  // near the largest extended value
      {"007.250", 7.25L},
      {"1E+2", 100},
      {"3.7e0004", 3.7e4L},
      {"1e4932", 1e4932L}};
  for (const Case& c : cases) {
    const auto parsed = ParseReal(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.value) << c.text;
  }
}

TEST(ParseReal, RejectsEverythingElse) {
  for (const char* text :
       {"",       "-",      "+",        "e5",     "1,5",  "abc",   "1e",  "1e+", "1.5.2", "1e5000",
        "1e4999", "0e4999", "1.2e4932", "1e4933", "0x10", "1e2.5", "--1", "5f",  "inf",   "nan"}) {
    EXPECT_FALSE(ParseReal(text).has_value()) << text;
  }
}

TEST(ParseInteger, DecimalAndDollarHexadecimalWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {{"3", 3},
                        {"-7", -7},
                        {"+40000", 40000},
                        {"$A", 10},
                        {"-$ff", -255},
                        {"2147483647", 2147483647},
                        {"-2147483648", INT32_MIN},
                        {"$7FFFFFFF", 2147483647},
                        {"2147483648", std::nullopt},
                        {"99999999999", std::nullopt},
                        {"$80000000", std::nullopt},
                        {"$", std::nullopt},
                        {"-", std::nullopt},
                        {"1.0", std::nullopt},
                        {"$G", std::nullopt},
                        {"1e2", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

TEST(FormatReal, FixedPointHalfUpOnTheExactValueWithTheSignBeforeRounding) {
  struct Case {
    long double value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {0, 7, 2, "   0.00"},
      {1.2732L, 7, 2, "   1.27"},
      {-0.001L, 7, 2, "  -0.00"},
      {static_cast<long double>(0.425), 7, 2, "   0.42"},  // a hair below 0.425 in binary
      {0.125L, 7, 2, "   0.13"},                           // exact tie: up
      {-0.125L, 7, 2, "  -0.13"},
      {9.996L, 7, 2, "  10.00"},
      {99.999L, 7, 2, " 100.00"},
      {12345.678L, 7, 2, "12345.68"},
      {-12345.678L, 7, 2, "-12345.68"},
      {2.5L, 0, 0, "3"},
      {1e-30L, 7, 2, "   0.00"},
      {-1e-30L, 7, 2, "  -0.00"},
      {0.5L, 3, 1, "0.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.text) << static_cast<double>(c.value);
  }
}

// The digits found on integers are those of the exact decimal expansion, at ties, carries and
// the ends of the range the integers cover, in every exponent from far below one unit of the
// last decimal to far above the largest integer they hold.
TEST(FormatReal, OnIntegersAsByTheExactDigits) {
  const long double ties[] = {0.125L, 0.375L, 2.5L, 0.5L, 1.005L, 9.995L, 99.995L, 0.0625L, 1.25L};
  std::vector<long double> values(std::begin(ties), std::end(ties));
  std::uint64_t bits = 0x9E3779B97F4A7C15u;
  for (int exponent = -140; exponent <= 120; ++exponent) {
    for (int i = 0; i < 8; ++i) {
      bits = bits * 6364136223846793005u + 1442695040888963407u;
      // Full significands, and those of 40 bits (the program's reals).
      const std::uint64_t significand = (bits | (std::uint64_t{1} << 63)) &
                                        (i % 2 == 0 ? ~std::uint64_t{0} : ~std::uint64_t{0} << 24);
      values.push_back(std::ldexp(static_cast<long double>(significand), exponent - 63));
    }
  }
  for (const long double value : values) {
    for (const long double signed_value : {value, -value}) {
      for (int decimals = 0; decimals <= 5; ++decimals) {
        ASSERT_EQ(FormatReal(signed_value, 7, decimals),
                  FormatRealByDigits(signed_value, 7, decimals))
            << static_cast<double>(signed_value) << " with " << decimals << " decimals";
      }
    }
  }
}

}  // namespace
}  // namespace fourier
