// The program's own sine and cosine against the C library's sinl and cosl.
#include "analysis/sine_cosine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace fourier {
namespace {

// The error of `value` in units of the last place of the double nearest the exact `reference`.
double UlpError(double value, long double reference) {
  const double nearest = static_cast<double>(reference);
  const double ulp = std::nextafter(std::fabs(nearest), HUGE_VAL) - std::fabs(nearest);
  return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / ulp);
}

struct Worst {
  double sin = 0, cos = 0;
  void Add(double x) {
    const DoubleSineCosine t = SineCosineOf(x);
    sin = std::max(sin, UlpError(t.sin, std::sin(static_cast<long double>(x))));
    cos = std::max(cos, UlpError(t.cos, std::cos(static_cast<long double>(x))));
  }
};

TEST(SineCosine, WithinOneUlpOverTheProgramsAngles) {
  // The angles of the program lie within +-100 pi; a sweep, random ones, and the doubles nearest
  // the multiples of pi/2, where the reduction cancels most.
  Worst worst;
  for (int i = -400000; i <= 400000; ++i) worst.Add(i * (315.0 / 400000));
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> angle(-315, 315);
  for (int i = 0; i < 200000; ++i) worst.Add(angle(random));
  for (int k = -200; k <= 200; ++k) {
    const double near = static_cast<double>(k * (3.14159265358979323846264338327950288L / 2));
    for (const double x : {near, std::nextafter(near, 0.0), std::nextafter(near, 1e9)}) {
      worst.Add(x);
    }
  }
  for (const double tiny : {1e-300, -1e-20, 0x1p-27, 1e-8, 0.7853981633974483}) worst.Add(tiny);
  EXPECT_LT(worst.sin, 1.0);
  EXPECT_LT(worst.cos, 1.0);
  RecordProperty("worst_sin_ulps", std::to_string(worst.sin));
  RecordProperty("worst_cos_ulps", std::to_string(worst.cos));
}

TEST(SineCosine, EdgesOfTheDomain) {
  const DoubleSineCosine zero = SineCosineOf(-0.0);
  EXPECT_TRUE(zero.sin == 0 && std::signbit(zero.sin));  // sin(-0) = -0
  EXPECT_EQ(zero.cos, 1);
  for (const double x : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    EXPECT_TRUE(std::isnan(SineCosineOf(x).sin) && std::isnan(SineCosineOf(x).cos)) << x;
  }
  // Far beyond the program's angles the result is still a sine and cosine.
  for (const double x : {1.5e6, -3e6, 1e20, 1e300}) {
    const DoubleSineCosine t = SineCosineOf(x);
    EXPECT_NEAR(t.sin, static_cast<double>(std::sin(static_cast<long double>(x))), 1e-12) << x;
    EXPECT_NEAR(t.cos, static_cast<double>(std::cos(static_cast<long double>(x))), 1e-12) << x;
  }
}

}  // namespace
}  // namespace fourier
