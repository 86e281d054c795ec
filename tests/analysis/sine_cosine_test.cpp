// The program's own sine and cosine against the C library's sinl and cosl.
#include "analysis/sine_cosine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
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

// The ways of taking several lanes at once, as they take their arguments.
using SeveralAtOnce = void (*)(const double*, DoubleSineCosine*);
void ChosenFour(const double* x, DoubleSineCosine* out) {
  SineCosineOfMany(x, 4, out);
}
void ChosenEight(const double* x, DoubleSineCosine* out) {
  SineCosineOfMany(x, 8, out);
}

struct Way {
  const char* name;
  int lanes;
  SeveralAtOnce function;
};

// Four at once, lane by lane the bits of one at a time: random angles of the program's range,
// the doubles around the multiples of pi/2 and at every distance from them (where the reduction
// takes more pieces), the edges of
// the range and beyond, zeros, tiny values and non-numbers, in every lane.
TEST(SineCosine, FourAtOnceAreTheBitsOfOneAtATime) {
  std::vector<double> arguments;
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> angle(-330, 330);
  arguments.reserve(400000);
  for (int i = 0; i < 400000; ++i) arguments.push_back(angle(random));
  for (int k = -300; k <= 300; ++k) {
    double near = static_cast<double>(k * (3.14159265358979323846264338327950288L / 2));
    for (int step = 0; step < 3; ++step) near = std::nextafter(near, 0.0);
    for (int step = 0; step < 7; ++step, near = std::nextafter(near, 1e9))
      arguments.push_back(near);
    // And at every distance at which the reduction cancels more or fewer bits.
    for (int e = 4; e <= 60; e += 2) {
      for (const double sign : {-1.0, 1.0}) arguments.push_back(near + sign * std::ldexp(near, -e));
    }
  }
  for (const double x : {0.0, -0.0, 1e-300, -5e-324, 0x1p-27, 0.7853981633974483,
                         -0.7853981633974484, 1647099.3291652855, -1647099.3291652858, 1.5e6, -3e6,
                         1e20, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    for (int copy = 0; copy < 4; ++copy) arguments.push_back(x);  // in each lane
    arguments.push_back(1.0);
  }
  // Each way of taking several: the one this processor is given for four and for eight, two
  // lanes at a time, four AVX2 lanes and eight AVX-512 lanes where the processor has them.
  std::vector<Way> ways = {{"chosen", 4, ChosenFour},
                           {"chosen", 8, ChosenEight},
                           {"by twos", 4, detail::SineCosineOf4ByTwos}};
#if defined(__x86_64__)
  if (detail::ProcessorHasAvx2()) ways.push_back({"AVX2", 4, detail::SineCosineOf4Avx2});
  if (detail::ProcessorHasAvx512()) ways.push_back({"AVX-512", 8, detail::SineCosineOf8Avx512});
#endif
  RecordProperty("ways", std::to_string(ways.size()));
  const auto bits = [](double x) { return BitCast<std::uint64_t>(x); };
  for (const Way& way : ways) {
    for (std::size_t i = 0; i + way.lanes <= arguments.size(); ++i) {
      DoubleSineCosine several[8];
      way.function(&arguments[i], several);
      for (int lane = 0; lane < way.lanes; ++lane) {
        const double x = arguments[i + lane];
        const DoubleSineCosine one = SineCosineOf(x);
        ASSERT_EQ(bits(several[lane].sin), bits(one.sin))
            << way.name << ' ' << std::hexfloat << x << " lane " << lane;
        ASSERT_EQ(bits(several[lane].cos), bits(one.cos))
            << way.name << ' ' << std::hexfloat << x << " lane " << lane;
      }
    }
  }
}

// Many at once, every count from none to a few blocks of eight with a rest, by each way the
// processor has: each result the bits of one at a time.
TEST(SineCosine, ManyAtOnceAreTheBitsOfOneAtATime) {
  using ManyAtOnce = void (*)(const double*, std::size_t, DoubleSineCosine*);
  std::vector<std::pair<const char*, ManyAtOnce>> ways = {
      {"chosen", SineCosineOfMany}, {"by twos", detail::SineCosineOfManyByTwos}};
#if defined(__x86_64__)
  if (detail::ProcessorHasAvx2()) ways.emplace_back("AVX2", detail::SineCosineOfManyAvx2);
  if (detail::ProcessorHasAvx512()) ways.emplace_back("AVX-512", detail::SineCosineOfManyAvx512);
#endif
  std::vector<double> arguments;
  arguments.reserve(29);
  for (int i = 0; i < 29; ++i) arguments.push_back((i - 14) * 0.7853981633974483 + i * 1e-9);
  arguments[5] = 1e300;
  arguments[17] = std::nan("");
  for (const auto& [way, many_at_once] : ways) {
    for (std::size_t count = 0; count <= arguments.size(); ++count) {
      std::vector<DoubleSineCosine> many(count + 1, {-7, -7});
      many_at_once(arguments.data(), count, many.data());
      for (std::size_t i = 0; i < count; ++i) {
        const DoubleSineCosine one = SineCosineOf(arguments[i]);
        const bool same = BitCast<std::uint64_t>(many[i].sin) == BitCast<std::uint64_t>(one.sin) &&
                          BitCast<std::uint64_t>(many[i].cos) == BitCast<std::uint64_t>(one.cos);
        ASSERT_TRUE(same) << way << " count " << count << " at " << i;
      }
      EXPECT_EQ(many[count].sin, -7) << way << " wrote beyond " << count;
    }
  }
}

}  // namespace
}  // namespace fourier
