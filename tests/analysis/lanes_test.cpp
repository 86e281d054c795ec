// The steps of the rounded sums in vector lanes against the scalar step and against Store, one
// step at a time: each width the processor has, with halfway cases, the storage range's edges and
// lanes that cannot vouch.
#include "analysis/lanes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/real.hpp"
#include "analysis/series.hpp"
#include "analysis/table_lanes.hpp"
#include "analysis/trig.hpp"

namespace fourier {
namespace {

// A step s <- Store(s + ((f h) t) / l) of the coefficients' sums, with l = 16.38 and h = 0.001
// (the grid of the tests' pictures), f = -1 or +1.
struct Term {
  Extended f_times_h;
  Extended l;
  double ratio;

  explicit Term(Extended f) {
    l = Real::Store(16.38L).value();
    f_times_h = f * Real::Store(0.001L).value();
    ratio = static_cast<double>(f_times_h) / static_cast<double>(l);
  }
  // Store's own step, the exact path.
  double ByStore(double s, double t) const {
    const ExtendedDivisor divisor(l);
    return Real::Store(Extended(s) + divisor.Divide(f_times_h * Extended(t))).StoredDouble();
  }
};

struct Case {
  double s, t;
};

// Sums and terms of every kind a lane meets: ordinary ones, those whose sum lands close to or on
// a halfway point between two 40-bit values, those that cancel to a smaller exponent, and those
// at the storage range's edges (2^-128 and 2^127).
std::vector<Case> Cases(const Term& term) {
  std::vector<Case> cases;
  std::mt19937_64 random(36);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 600; ++i) {
    const double s = Real::Store(static_cast<Extended>(unit(random) * 2)).StoredDouble();
    cases.push_back({s, unit(random)});
  }
  // Halfway: 1 + 2^-40 lies halfway between the 40-bit values 1 and 1 + 2^-39; terms that land
  // on it, a place or a few away, and well clear of it.
  for (const double places : {-9.0, -6.0, -5.0, -1.0, 0.0, 1.0, 5.0, 6.0, 9.0, 400.0}) {
    const double target = 0x1p-40 + places * 0x1p-52;
    cases.push_back({1.0, target / term.ratio});
    cases.push_back({-1.0, -target / term.ratio});
  }
  // Cancellation: the term's exponent above the sum's by two and more, or by one.
  cases.push_back({Real::Store(static_cast<Extended>(term.ratio)).StoredDouble(), -1.0});
  cases.push_back({Real::Store(static_cast<Extended>(-0.75 * term.ratio)).StoredDouble(), 1.0});
  cases.push_back({0.0, 0.5});
  // The range's edges: below 2^-128 and from 2^127 on.
  const double smallest = 0x1p-128, largest = Real::Store(0x1.fffffffffep126L).StoredDouble();
  cases.push_back({smallest, -0x1p-130 / term.ratio});
  cases.push_back({smallest, 0x1p-129 / term.ratio});
  cases.push_back({largest, 0x1p90 / term.ratio});
  cases.push_back({largest, -0x1p90 / term.ratio});
  return cases;
}

// A width of lanes: StepOfTermsN's shape, and whether this processor runs it.
using LaneSteps = void (*)(const double*, const double*, double, double*, std::int64_t*);
struct Width {
  std::string name;
  std::size_t lanes;
  LaneSteps steps;
  bool runs;
};

std::vector<Width> Widths() {
  std::vector<Width> widths = {{"two lanes", 2, lanes::StepOfTerms2, true}};
#if defined(__x86_64__)
  widths.push_back({"AVX2", 4, lanes::StepOfTerms4Avx2, detail::ProcessorHasAvx2()});
  widths.push_back({"AVX-512", 8, lanes::StepOfTerms8Avx512, detail::ProcessorHasAvx512()});
#endif
  return widths;
}

// Each lane of a width against the scalar step (the same bits, the same doubt) and, where it
// vouches, against Store; the cases shifted through the lanes so that each lands in every one.
void ExpectLanesAreTheScalarStep(const Width& width) {
  for (const Extended f : {-1.0L, 1.0L}) {
    const Term term(f);
    const std::vector<Case> cases = Cases(term);
    int vouched = 0, doubted = 0;
    for (std::size_t shift = 0; shift < width.lanes; ++shift) {
      for (std::size_t first = 0; first + shift < cases.size(); first += width.lanes) {
        std::vector<double> s(width.lanes, 0.5), t(width.lanes, 0.25), out(width.lanes);
        std::vector<std::int64_t> doubt(width.lanes);
        for (std::size_t lane = 0; lane < width.lanes && first + shift + lane < cases.size();
             ++lane) {
          s[lane] = cases[first + shift + lane].s;
          t[lane] = cases[first + shift + lane].t;
        }
        width.steps(s.data(), t.data(), term.ratio, out.data(), doubt.data());
        for (std::size_t lane = 0; lane < width.lanes; ++lane) {
          bool scalar_doubt = false;
          const double scalar = lanes::StepOfTerm(s[lane], t[lane], term.ratio, scalar_doubt);
          const std::string where = width.name + " lane " + std::to_string(lane) +
                                    ": s = " + std::to_string(s[lane]) +
                                    ", t = " + std::to_string(t[lane]);
          ASSERT_EQ(doubt[lane] < 0, scalar_doubt) << where;
          if (scalar_doubt) {
            ++doubted;
            continue;
          }
          ++vouched;
          EXPECT_EQ(BitCast<std::uint64_t>(out[lane]), BitCast<std::uint64_t>(scalar)) << where;
          EXPECT_EQ(BitCast<std::uint64_t>(out[lane]),
                    BitCast<std::uint64_t>(term.ByStore(s[lane], t[lane])))
              << where;
        }
      }
    }
    // Both kinds of lane were seen: the halfway cases and the edges left some in doubt.
    EXPECT_GT(vouched, 1000) << width.name;
    EXPECT_GT(doubted, 10) << width.name;
  }
}

TEST(Lanes, TwoLanesAreTheScalarStep) {
  ExpectLanesAreTheScalarStep(Widths()[0]);
}

#if defined(__x86_64__)
TEST(Lanes, FourLanesAreTheScalarStep) {
  const Width width = Widths()[1];
  if (!width.runs) GTEST_SKIP() << "this processor has no AVX2";
  ExpectLanesAreTheScalarStep(width);
}

TEST(Lanes, EightLanesAreTheScalarStep) {
  const Width width = Widths()[2];
  if (!width.runs) GTEST_SKIP() << "this processor has no AVX-512";
  ExpectLanesAreTheScalarStep(width);
}
#endif

TEST(Lanes, ScalarStepVouchesOnlyForStoresBits) {
  // Wherever the scalar step vouches it is Store's step; the halfway point itself is in doubt.
  for (const Extended f : {-1.0L, 1.0L}) {
    const Term term(f);
    for (const Case& c : Cases(term)) {
      bool doubtful = false;
      const double stored = lanes::StepOfTerm(c.s, c.t, term.ratio, doubtful);
      if (!doubtful) {
        EXPECT_EQ(BitCast<std::uint64_t>(stored), BitCast<std::uint64_t>(term.ByStore(c.s, c.t)))
            << "s = " << c.s << ", t = " << c.t;
      }
    }
    bool doubtful = false;
    lanes::StepOfTerm(1.0, 0x1p-40 / term.ratio, term.ratio, doubtful);
    EXPECT_TRUE(doubtful);
  }
}

// A harmonic's two sums in two lanes through many steps, the doubtful lanes by Store: every sum
// after every step is Store's, while some steps of one lane fall back and the other's do not.
TEST(Lanes, SineAndCosineSumsInLanesAreStoresSumsStepByStep) {
  const Term term(1.0L);
  std::mt19937_64 random(37);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<DoubleSineCosine> trig;
  double sine = 0.5, cosine = 1.0;
  double expected_sine = sine, expected_cosine = cosine;
  int fell_back = 0;
  for (int i = 0; i < 4000; ++i) {
    DoubleSineCosine t{unit(random), unit(random)};
    // Now and then a cosine term that lands the cosine sum on a halfway point.
    if (i % 97 == 0) {
      const double place = std::ldexp(1.0, std::ilogb(expected_cosine) - 52);
      t.cos = (std::ldexp(1.0, 12) * place) / term.ratio;
    }
    trig.push_back(t);
    bool doubtful = false;
    lanes::StepOfTerm(expected_cosine, t.cos, term.ratio, doubtful);
    fell_back += doubtful ? 1 : 0;
    expected_sine = term.ByStore(expected_sine, t.sin);
    expected_cosine = term.ByStore(expected_cosine, t.cos);
    lanes::StepsOfSineCosinePairs(&trig.back(), 1, term.ratio, sine, cosine,
                                  [&](double s, double u) { return term.ByStore(s, u); });
    ASSERT_EQ(BitCast<std::uint64_t>(sine), BitCast<std::uint64_t>(expected_sine)) << i;
    ASSERT_EQ(BitCast<std::uint64_t>(cosine), BitCast<std::uint64_t>(expected_cosine)) << i;
  }
  EXPECT_GT(fell_back, 10);
  // The whole run at once, from the same start: the same sums.
  double all_sine = 0.5, all_cosine = 1.0;
  lanes::StepsOfSineCosinePairs(trig.data(), trig.size(), term.ratio, all_sine, all_cosine,
                                [&](double s, double u) { return term.ByStore(s, u); });
  EXPECT_EQ(BitCast<std::uint64_t>(all_sine), BitCast<std::uint64_t>(expected_sine));
  EXPECT_EQ(BitCast<std::uint64_t>(all_cosine), BitCast<std::uint64_t>(expected_cosine));
}

// Eight harmonics' sums through many points in lanes of each width against each harmonic's
// sums step by step (the scalar step, Store where it cannot vouch): sines and cosines that now and
// then land a sum on a halfway point, so that lanes fall back one at a time.
void ExpectHarmonicsInLanesAreTheirScalarSums(int width) {
  constexpr int kHarmonics = lanes::kHarmonicsInLanes;
  const Term term(-1.0L);
  std::mt19937_64 random(38);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::array<double, kHarmonics> sine{}, cosine{}, expected_sine{}, expected_cosine{};
  for (int h = 0; h < kHarmonics; ++h) sine[h] = expected_sine[h] = 0.25 * (h + 1);
  const auto step = [&](double s, double t) {
    bool doubtful = false;
    const double stored = lanes::StepOfTerm(s, t, term.ratio, doubtful);
    return doubtful ? term.ByStore(s, t) : stored;
  };
  constexpr std::size_t kPoints = 64;
  int fell_back = 0;
  for (int block = 0; block < 60; ++block) {
    std::vector<DoubleSineCosine> trig(kPoints * kHarmonics);
    std::vector<std::array<double, kHarmonics>> sine_before(kPoints), cosine_before(kPoints);
    for (std::size_t p = 0; p < kPoints; ++p) {
      for (int h = 0; h < kHarmonics; ++h) {
        DoubleSineCosine& t = trig[p * kHarmonics + h];
        t = {unit(random), unit(random)};
        // Now and then a cosine term that lands harmonic h's cosine sum on a halfway point.
        if ((p * kHarmonics + h) % 89 == 0 && expected_cosine[h] != 0) {
          const double place = std::ldexp(1.0, std::ilogb(expected_cosine[h]) - 52);
          t.cos = (std::ldexp(1.0, 12) * place) / term.ratio;
        }
        bool doubtful = false;
        lanes::StepOfTerm(expected_cosine[h], t.cos, term.ratio, doubtful);
        fell_back += doubtful ? 1 : 0;
        expected_sine[h] = step(expected_sine[h], t.sin);
        expected_cosine[h] = step(expected_cosine[h], t.cos);
      }
    }
    lanes::StepsOfHarmonics(width, trig.data(), kPoints, term.ratio, sine.data(), cosine.data(),
                            [&](double s, double t) { return term.ByStore(s, t); });
    for (int h = 0; h < kHarmonics; ++h) {
      ASSERT_EQ(BitCast<std::uint64_t>(sine[h]), BitCast<std::uint64_t>(expected_sine[h]))
          << "width " << width << ", block " << block << ", harmonic " << h;
      ASSERT_EQ(BitCast<std::uint64_t>(cosine[h]), BitCast<std::uint64_t>(expected_cosine[h]))
          << "width " << width << ", block " << block << ", harmonic " << h;
    }
  }
  EXPECT_GT(fell_back, 20);
}

TEST(Lanes, HarmonicsInTwoLanesAreTheirScalarSums) {
  ExpectHarmonicsInLanesAreTheirScalarSums(2);
}

#if defined(__x86_64__)
TEST(Lanes, HarmonicsInFourLanesAreTheirScalarSums) {
  if (!detail::ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  ExpectHarmonicsInLanesAreTheirScalarSums(4);
}

TEST(Lanes, HarmonicsInEightLanesAreTheirScalarSums) {
  if (lanes::Width() < 8) GTEST_SKIP() << "this processor has no AVX-512 (F and DQ)";
  ExpectHarmonicsInLanesAreTheirScalarSums(8);
}
#endif

// HarmonicsInLanes against Harmonics harmonic by harmonic: whole groups of eight, a group cut
// short, the last orders, a function other than the step (one harmonic after another), and a grid
// without points.
TEST(Lanes, HarmonicsInLanesAreHarmonicsOneByOne) {
  struct Case {
    long double l;
    std::int16_t first;
    int count;
    const TargetFunction* function;
  };
  const TargetFunction* other = nullptr;
  for (const TargetFunction& function : TargetFunctions()) {
    if (&function != &StepFunction()) other = &function;
  }
  ASSERT_NE(other, nullptr);
  const Case cases[] = {
      {1.0L, 1, 8, &StepFunction()},    {16.38L, 37, 8, &StepFunction()},
      {2.5L, 93, 8, &StepFunction()},   {1.0005L, 5, 3, &StepFunction()},
      {100.0L, 12, 8, &StepFunction()}, {0.7L, 2, 5, other},
      {0.0L, 1, 8, &StepFunction()},
  };
  for (const Case& c : cases) {
    SeriesSetup setup;
    SetUpGrid(setup, Real::Store(c.l));
    setup.function = c.function;
    std::array<HarmonicPair, kHarmonicsAtOnce> pairs;
    HarmonicsInLanes(setup, c.first, c.count, pairs.data());
    for (int i = 0; i < c.count; ++i) {
      const auto k = static_cast<std::int16_t>(c.first + i);
      const HarmonicPair expected = Harmonics(setup, k);
      EXPECT_EQ(pairs[i].a, expected.a) << "l = " << static_cast<double>(c.l) << ", k = " << k;
      EXPECT_EQ(pairs[i].b, expected.b) << "l = " << static_cast<double>(c.l) << ", k = " << k;
    }
  }
}

// A table's steps (s + a_j cos) + b_j sin for eight points in lanes of each width against Store's
// step one order at a time: coefficients of many sizes, and sines that now and then land a sum on
// a halfway point or cancel it to a smaller exponent, and a last coefficient near the storage
// range's top, so
// that lanes fall back one at a time.
struct TableSums {
  std::vector<Real> values;  // [p * (top + 1) + j]
  int top;
  void operator()(int p, std::size_t j, Real sum) { values[p * (top + 1) + j] = sum; }
};

void ExpectTableStepsInLanesAreStoresSteps(int width) {
  constexpr int kPoints = kernel::table_lanes::kPoints, kTop = kMaxOrder;
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(1.0L));
  std::mt19937_64 random(39);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int j = 0; j <= kTop; ++j) {
    setup.a[j] = Real::Store(static_cast<Extended>(std::ldexp(unit(random), -(j % 9))));
    setup.b[j] = Real::Store(static_cast<Extended>(std::ldexp(unit(random), -(j % 7))));
  }
  setup.a[kTop] = Real::Store(0x1.8p125L);  // the last order takes the sums near the range's top
  const kernel::table_lanes::Table table(setup, kTop);
  std::vector<DoubleSineCosine> trig(kTop * kPoints);
  TableSums expected{std::vector<Real>(kPoints * (kTop + 1)), kTop};
  int fell_back = 0;
  for (int p = 0; p < kPoints; ++p) {
    Real sum = setup.a[0];
    for (int j = 1; j <= kTop; ++j) {
      DoubleSineCosine& t = trig[(j - 1) * kPoints + p];
      t = {unit(random), unit(random)};
      const double before = sum.StoredDouble();
      if ((j + p) % 11 == 0 && before != 0) {
        // b_j sin lands the sum on a halfway point between two 40-bit values.
        const double place = std::ldexp(1.0, std::ilogb(before) - 52);
        t = {(before < 0 ? -1 : 1) * std::ldexp(1.0, 12) * place / table.b[j], 0.0};
        std::swap(t.sin, t.cos);
      } else if ((j + p) % 13 == 0) {
        t.cos = -before / table.a[j];  // cancels to the last bits
      }
      const auto step = [&](double s) {
        std::int64_t doubt = 0;
        double stored = 0;
        lanes::StepOfProducts<double, std::int64_t, std::uint64_t>(s, t.cos, t.sin, table.a[j],
                                                                   table.b[j], stored, doubt);
        return doubt < 0;
      };
      fell_back += step(before) ? 1 : 0;
      sum = Real::Store((sum.value() + setup.a[j].value() * Extended(t.cos)) +
                        setup.b[j].value() * Extended(t.sin));
      expected.values[p * (kTop + 1) + j] = sum;
    }
  }
  std::array<double, kPoints> sums;
  sums.fill(setup.a[0].StoredDouble());
  TableSums lanes_sums{std::vector<Real>(kPoints * (kTop + 1)), kTop};
  const auto exact = [&](double before, int j, int p) {
    const DoubleSineCosine& t = trig[(j - 1) * kPoints + p];
    return Real::Store((Extended(before) + setup.a[j].value() * Extended(t.cos)) +
                       setup.b[j].value() * Extended(t.sin))
        .StoredDouble();
  };
#if defined(__x86_64__)
  if (width == 8)
    kernel::table_lanes::StepsOfEight(table, kTop, trig.data(), sums.data(), exact, lanes_sums);
  if (width == 4)
    kernel::table_lanes::StepsOfFour(table, kTop, trig.data(), sums.data(), exact, lanes_sums);
#endif
  if (width == 2)
    kernel::table_lanes::StepsOfTwo(table, kTop, trig.data(), sums.data(), exact, lanes_sums);
  for (int p = 0; p < kPoints; ++p) {
    for (int j = 1; j <= kTop; ++j) {
      ASSERT_EQ(lanes_sums.values[p * (kTop + 1) + j], expected.values[p * (kTop + 1) + j])
          << "width " << width << ", point " << p << ", order " << j;
    }
  }
  EXPECT_GT(fell_back, 30);
}

TEST(Lanes, TableStepsInTwoLanesAreStoresSteps) {
  ExpectTableStepsInLanesAreStoresSteps(2);
}

#if defined(__x86_64__)
TEST(Lanes, TableStepsInFourLanesAreStoresSteps) {
  if (!detail::ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  ExpectTableStepsInLanesAreStoresSteps(4);
}

TEST(Lanes, TableStepsInEightLanesAreStoresSteps) {
  if (lanes::Width() < 8) GTEST_SKIP() << "this processor has no AVX-512 (F and DQ)";
  ExpectTableStepsInLanesAreStoresSteps(8);
}
#endif

}  // namespace
}  // namespace fourier
