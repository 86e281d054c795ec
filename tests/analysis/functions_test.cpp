// The table of functions: each formula's values, its closed-form integrals against the integral
// that defines them, the coefficients against the textbook's series, the fast forms against the
// procedures as defined, and the overshoot that only a jump brings.
#include "analysis/functions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "analysis/accuracy.hpp"
#include "analysis/harmonics.hpp"
#include "analysis/series.hpp"
#include "analysis/sound.hpp"
#include "series_fixture.hpp"

namespace fourier {
namespace {

constexpr long double kTruePi = 3.14159265358979323846264338327950288L;
constexpr long double kProgramPi = 3.1416L;

const TargetFunction& Named(const std::string& name) {
  const TargetFunction* function = FindTargetFunction(name);
  EXPECT_NE(function, nullptr) << name;
  return function != nullptr ? *function : StepFunction();
}

// The formulas as the issue states them, in long double, apart from the program's rows.
long double Formula(const std::string& name, long double x, long double l) {
  if (name == "step") return x < 0 ? -1 : 1;
  if (name == "sawtooth") return x / l;
  if (name == "triangle") return 1 - 2 * std::fabs(x) / l;
  if (name == "pulse") return std::fabs(x) < l / 2 ? 1 : -1;
  return (x / l) * (x / l);  // parabola
}

long double Value(const TargetFunction& function, long double x, long double l) {
  return static_cast<long double>(
      function.value(Real::Store(Extended(x)), Real::Store(Extended(l))).value());
}

TEST(TargetFunctions, EachNameOnceTheStepFirst) {
  std::set<std::string> names;
  for (const TargetFunction& function : TargetFunctions()) {
    EXPECT_TRUE(names.insert(std::string(function.name)).second) << function.name;
    EXPECT_EQ(FindTargetFunction(function.name), &function);
    EXPECT_FALSE(function.formula.empty());
    EXPECT_FALSE(function.lesson.empty());
  }
  EXPECT_EQ(&TargetFunctions().front(), &StepFunction());
  EXPECT_EQ(names, (std::set<std::string>{"step", "sawtooth", "triangle", "pulse", "parabola"}));
  EXPECT_EQ(FindTargetFunction("square"), nullptr);
  EXPECT_EQ(FindTargetFunction(""), nullptr);
  EXPECT_EQ(NamesOfTargetFunctions(), "step, sawtooth, triangle, pulse or parabola");
  EXPECT_EQ(SeriesSetup{}.function, &StepFunction()) << "the default";
}

TEST(TargetFunctions, ValuesAtThePointsThatDecideThem) {
  struct Case {
    const char* name;
    long double l, x, f;
  };
  const Case cases[] = {
      {"step", 1, -1e-30L, -1},        {"step", 1, 0, 1},
      {"step", -1, 0.5L, 1},           {"sawtooth", 2.5L, -2.5L, -1},
      {"sawtooth", 2.5L, 1.25L, 0.5L}, {"sawtooth", 1, 0, 0},
      {"triangle", 2.5L, 0, 1},        {"triangle", 2.5L, 2.5L, -1},
      {"triangle", 2.5L, -1.25L, 0},   {"pulse", 2.5L, 1.25L, -1},  // |x| < l/2 is strict
      {"pulse", 2.5L, -1.25L, -1},     {"pulse", 2.5L, 1.2L, 1},
      {"pulse", 2.5L, 0, 1},           {"pulse", -1, 0, -1},  // no |x| is below a negative l/2
      {"parabola", 2.5L, -2.5L, 1},    {"parabola", 2.5L, 1.25L, 0.25L},
      {"parabola", 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Value(Named(c.name), c.x, c.l), c.f)
        << c.name << " l = " << static_cast<double>(c.l) << " x = " << static_cast<double>(c.x);
  }
}

// The rounding points: the value in extended precision from the stored x and l, stored once.
TEST(TargetFunctions, EachValueIsItsExtendedFormulaStoredOnce) {
  const Real l = Real::Store(3), x = Real::Store(Extended(-0.7L));
  const Extended ratio = x.value() / l.value();
  EXPECT_EQ(Named("sawtooth").value(x, l), Real::Store(ratio));
  EXPECT_EQ(Named("parabola").value(x, l), Real::Store(ratio * ratio));
  EXPECT_EQ(Named("triangle").value(x, l),
            Real::Store(Extended(1) - (Extended(2) * -x.value()) / l.value()));
  // Each differs from the formula by at most the storage's rounding.
  for (const TargetFunction& function : TargetFunctions()) {
    for (long double u = -1; u <= 1; u += 0.0625L) {
      const long double exact = Formula(std::string(function.name), u * 3, 3);
      EXPECT_NEAR(static_cast<double>(Value(function, u * 3, 3)), static_cast<double>(exact),
                  std::ldexp(std::fabs(static_cast<double>(exact)), -39))
          << function.name << " at " << static_cast<double>(u * 3);
    }
  }
}

// (1/l) times the integral over (-l, l) of f(x) t(k pi x / l), t = cos or sin, with pi = 3.1416,
// by the midpoint rule in x itself (for l < 0 the steps are negative); the constant term is
// (1/(2l)) times the integral of f. The jumps at 0, +-l/2 fall on the cells' borders.
ClosedForm DefiningIntegral(const std::string& name, long double l, int k) {
  constexpr int kCells = 40000;
  const long double dx = 2 * l / kCells;
  long double a = 0, b = 0;
  for (int i = 0; i < kCells; ++i) {
    const long double x = -l + (i + 0.5L) * dx;
    const long double f = Formula(name, x, l);
    if (k == 0) {
      a += f * dx;
    } else {
      a += f * std::cos(k * kProgramPi * x / l) * dx;
      b += f * std::sin(k * kProgramPi * x / l) * dx;
    }
  }
  return k == 0 ? ClosedForm{a / (2 * l), 0} : ClosedForm{a / l, b / l};
}

TEST(ClosedForms, AreTheIntegralsThatDefineThemForEitherSignOfL) {
  for (const TargetFunction& function : TargetFunctions()) {
    for (const long double l : {1.0L, 2.5L, -1.0L}) {
      SeriesSetup setup;
      setup.function = &function;
      SetUpGrid(setup, Real::Store(l));
      for (std::int16_t k = 0; k <= 8; ++k) {
        const ClosedForm expected = DefiningIntegral(std::string(function.name), l, k);
        const auto a = IntegralCoefficient(setup, kCosine, k);
        const auto b = IntegralCoefficient(setup, kSine, k);
        ASSERT_TRUE(a && b);
        const std::string where = std::string(function.name) +
                                  " l = " + std::to_string(static_cast<double>(l)) +
                                  " k = " + std::to_string(k);
        EXPECT_NEAR(static_cast<double>(*a), static_cast<double>(expected.a), 1e-6) << where;
        if (k == 0) continue;  // the constant term, whatever the kind
        EXPECT_NEAR(static_cast<double>(*b), static_cast<double>(expected.b), 1e-6) << where;
      }
    }
  }
}

// The rule for l < 0 at l = -1, where (-l, l) runs backwards: the integral of f(l u) over
// u in (-1, 1), the formula taken with the negative l.
TEST(ClosedForms, BackwardsAtMinusOne) {
  const auto integrals = [](const char* name, long double l, std::int16_t kind, std::int16_t k) {
    SeriesSetup setup;
    setup.function = &Named(name);
    SetUpGrid(setup, Real::Store(l));
    return static_cast<long double>(*IntegralCoefficient(setup, kind, k));
  };
  for (std::int16_t k = 1; k <= 5; ++k) {
    const long double w = k * kProgramPi;
    // The step and the pulse change sign or shape; the sawtooth and the parabola do not.
    EXPECT_EQ(integrals("step", -1, kSine, k), -integrals("step", 1, kSine, k));
    EXPECT_EQ(integrals("sawtooth", -1, kSine, k), integrals("sawtooth", 1, kSine, k));
    EXPECT_EQ(integrals("parabola", -1, kCosine, k), integrals("parabola", 1, kCosine, k));
    // The triangle is 1 + 2|u|: 4 sin(w) / w less its own a_k.
    EXPECT_NEAR(static_cast<double>(integrals("triangle", -1, kCosine, k)),
                static_cast<double>(4 * std::sin(w) / w - integrals("triangle", 1, kCosine, k)),
                1e-15);
    // The pulse is -1 throughout.
    EXPECT_NEAR(static_cast<double>(integrals("pulse", -1, kCosine, k)),
                static_cast<double>(-2 * std::sin(w) / w), 1e-15);
  }
  EXPECT_NEAR(static_cast<double>(integrals("triangle", -1, kCosine, 0)), 2, 1e-15);
  EXPECT_NEAR(static_cast<double>(integrals("pulse", -1, kCosine, 0)), -1, 1e-15);
  EXPECT_NEAR(static_cast<double>(integrals("parabola", -1, kCosine, 0)), 1.0 / 3, 1e-15);
}

// The coefficients of the textbooks (with the true pi): a_k and b_k for k >= 1, a_0 at k = 0.
ClosedForm Textbook(const std::string& name, int k) {
  const long double sign = k % 2 == 0 ? 1 : -1;  // (-1)^k
  if (k == 0) return {name == "parabola" ? 1.0L / 3 : 0, 0};
  const long double kpi = k * kTruePi;
  if (name == "step") return {0, 2 * (1 - sign) / kpi};
  if (name == "sawtooth") return {0, -2 * sign / kpi};
  if (name == "triangle") return {4 * (1 - sign) / (kpi * kpi), 0};
  if (name == "pulse") return {4 * std::sin(kpi / 2) / kpi, 0};
  return {4 * sign / (kpi * kpi), 0};  // parabola
}

// The series as the dialogue lists it, of l = 1 and l = 2.5, to n = 20.
class Series : public ::testing::Test {
 protected:
  static const std::vector<SeriesSetup>& Setups() {
    static const std::vector<SeriesSetup> setups = [] {
      std::vector<SeriesSetup> made;
      for (const TargetFunction& function : TargetFunctions()) {
        for (const long double l : {1.0L, 2.5L})
          made.push_back(testing::FilledSetup(l, 20, function));
      }
      return made;
    }();
    return setups;
  }
  static std::string Name(const SeriesSetup& setup) {
    return std::string(setup.function->name) +
           " l = " + std::to_string(static_cast<double>(setup.l.value()));
  }
};

TEST_F(Series, CoefficientsWithinThreeStepsOverLOfTheClosedForms) {
  for (const SeriesSetup& setup : Setups()) {
    const long double l = static_cast<long double>(setup.l.value());
    const double bound = static_cast<double>(3 * 0.001L / std::fabs(l));
    for (std::int16_t k = 0; k <= setup.n; ++k) {
      const ClosedForm textbook = Textbook(std::string(setup.function->name), k);
      const auto a = static_cast<double>(setup.a[k].value());
      EXPECT_NEAR(a, static_cast<double>(*IntegralCoefficient(setup, kCosine, k)), bound)
          << Name(setup) << " a_" << k;
      EXPECT_NEAR(a, static_cast<double>(textbook.a), bound) << Name(setup) << " a_" << k;
      if (k == 0) continue;
      const auto b = static_cast<double>(setup.b[k].value());
      EXPECT_NEAR(b, static_cast<double>(*IntegralCoefficient(setup, kSine, k)), bound)
          << Name(setup) << " b_" << k;
      EXPECT_NEAR(b, static_cast<double>(textbook.b), bound) << Name(setup) << " b_" << k;
    }
  }
}

// A continuous function's partial sums stay within the rectangle rule's error of its largest
// value inside (0, l), 1; the sawtooth's and the pulse's overshoot it at their jumps by about
// 9 % of the jump (at n = 20: the sawtooth's peak stands where x / l is still below 1).
TEST_F(Series, OnlyTheJumpsOvershoot) {
  for (const SeriesSetup& setup : Setups()) {
    const long double l = static_cast<long double>(setup.l.value());
    const std::vector<OrderAccuracy> accuracy = Accuracy(setup, setup.n);
    const bool continuous = setup.function->jumps.empty();
    for (const int n : {7, 20}) {
      ASSERT_TRUE(accuracy[n].largest_inside) << Name(setup);
      const auto largest = static_cast<long double>(*accuracy[n].largest_inside);
      if (continuous) {
        EXPECT_LE(largest, 1 + 3 * 0.001L / l) << Name(setup) << " S_" << n;
        EXPECT_GT(largest, 0.9L) << Name(setup) << " S_" << n;
      } else if (setup.function->name != "step" && n == 20) {
        EXPECT_GT(largest, 1.1L) << Name(setup) << " S_" << n;
      }
    }
  }
  EXPECT_EQ(Named("triangle").jumps.size(), 0u);
  EXPECT_EQ(Named("parabola").jumps.size(), 0u);
  EXPECT_EQ(Named("pulse").jumps.size(), 2u);
}

// The fast forms of the constant term and the harmonics, on all cores or not, give the bits of
// the procedures as defined, whatever the function, on grids with the pulse's jumps on and off a
// grid point.
TEST(FastForms, AreTheProceduresBitsForEveryFunction) {
  for (const TargetFunction& function : TargetFunctions()) {
    for (const long double l : {1.0L, 2.5L, 0.3L, 1.0005L}) {
      SeriesSetup setup;
      setup.function = &function;
      SetUpGrid(setup, Real::Store(Extended(l)));
      const std::string where =
          std::string(function.name) + " l = " + std::to_string(static_cast<double>(l));
      EXPECT_EQ(ConstantTerm(setup), Coefficient(setup, kCosine, 0)) << where;
      ParallelHarmonics parallel(setup, 21, 3);
      EXPECT_EQ(parallel.ConstantTerm(), Coefficient(setup, kCosine, 0)) << where;
      for (const std::int16_t k : {1, 2, 7, 20, 21}) {
        const Real a = Coefficient(setup, kCosine, k), b = Coefficient(setup, kSine, k);
        const HarmonicPair alone = Harmonics(setup, k), shared = parallel.Wait(k);
        EXPECT_EQ(alone.a, a) << where << " a_" << k;
        EXPECT_EQ(alone.b, b) << where << " b_" << k;
        EXPECT_EQ(shared.a, a) << where << " a_" << k << " on all cores";
        EXPECT_EQ(shared.b, b) << where << " b_" << k << " on all cores";
      }
    }
  }
}

// The sound of the function itself (the exploring's f) is the chosen function's: the parabola's
// samples are never negative and reach its largest value, 1, near x = -l and l; the step's are
// +-1 alone between the fades.
TEST(FunctionSound, IsThatOfTheChosenFunction) {
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(1));
  const std::vector<std::int16_t> step = FunctionSound(setup, kDefaultToneHz);
  setup.function = &Named("parabola");
  const std::vector<std::int16_t> parabola = FunctionSound(setup, kDefaultToneHz);
  ASSERT_EQ(parabola.size(), static_cast<std::size_t>(kSoundSamples));
  int highest = 0;
  for (std::size_t j = kFadeSamples; j + kFadeSamples < parabola.size(); ++j) {
    EXPECT_GE(parabola[j], 0) << j;
    highest = std::max<int>(highest, parabola[j]);
    EXPECT_EQ(std::abs(step[j]), kSampleScale) << j;
  }
  EXPECT_GE(highest, kSampleScale - 10);
}

}  // namespace
}  // namespace fourier
