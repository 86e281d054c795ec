// The fast kernel's portable body: the constant term, the harmonics and the tables of partial
// sums, the same bits as the procedures of series.cpp, far sooner. What depends on the build's
// arithmetic (the angles, the partial sums' steps, the sums put on a scale) is in one file per
// arithmetic, each with its proof.
#include "analysis/series.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "analysis/fast_series_common.hpp"
#include "analysis/fast_series_steps.hpp"
#include "analysis/grid_walk.hpp"
#include "analysis/lanes.hpp"
#include "analysis/real.hpp"
#include "analysis/table_lanes.hpp"
#include "analysis/trig.hpp"
#if FOURIER_X87_ARITHMETIC
#include "analysis/fast_series_x87.hpp"
#else
#include "analysis/fast_series_doubles.hpp"
#endif

namespace fourier {
namespace {

using kernel::ExponentBits;
using kernel::kAnglesAtOnce;

// How many grid points a sum runs between two looks at its stop token: a few hundred
// microseconds of work, and a look costs one load.
constexpr std::int64_t kPointsBetweenLooks = 4096;

// Calls run(first, last) on from ... to in order, in runs of kPointsBetweenLooks points with a
// look at the stop token before each, and between_runs (when given) called between them; false
// when it stopped early. The runs change no bit of the sums.
template <typename Run>
bool ForRuns(std::int32_t from, std::int32_t to, const StopToken& stop, void (*between_runs)(),
             Run run) {
  for (std::int64_t first = from; first <= to; first += kPointsBetweenLooks) {
    if (first > from && between_runs != nullptr) between_runs();
    if (stop.stop_requested()) return false;
    const auto last =
        static_cast<std::int32_t>(std::min<std::int64_t>(to, first + kPointsBetweenLooks - 1));
    run(static_cast<std::int32_t>(first), last);
  }
  return true;
}

// ForRuns point by point: step(i) for i = from ... to in order.
template <typename Step>
bool ForPoints(std::int32_t from, std::int32_t to, const StopToken& stop, void (*between_runs)(),
               Step step) {
  return ForRuns(from, to, stop, between_runs,
                 [&](std::int32_t first, std::int32_t last) { ForEachPoint(first, last, step); });
}

// How many points' sines and cosines are found before their terms are added: the library calls
// out of the way, the two sums run in registers.
constexpr std::int32_t kTrigBlock = 64;

// The trigonometry of harmonic k at grid points first ... first + trig.size() - 1: the angle
// ((k pi) x) / l of the unrounded point.
template <typename TrigT>
void TrigOfPoints(const SeriesSetup& setup, std::int16_t k, std::int32_t first,
                  std::span<KeptSineCosine<TrigT>> trig) {
  if constexpr (kTrigTakesMany<TrigT>) {
    // A block's angles all first, then their sines and cosines in one call.
    const kernel::HarmonicAngles angles(setup, k);
    std::array<double, kAnglesAtOnce> block;  // every angle written before it is read
    for (std::size_t start = 0; start < trig.size(); start += kAnglesAtOnce) {
      const std::size_t count = std::min(kAnglesAtOnce, trig.size() - start);
      angles.Fill(first + static_cast<std::int32_t>(start), std::span(block).first(count));
      TrigT::OfMany(std::span(block).first(count), &trig[start]);
    }
  } else {
    const Extended l = setup.l.value();
    const Extended k_pi = k * kPi;
    for (std::size_t p = 0; p < trig.size(); ++p) {
      trig[p] = KeptOf<TrigT>((k_pi * GridPoint(setup, first + static_cast<std::int32_t>(p))) / l);
    }
  }
}

// The sums kept as doubles (each a Real, exact as a double), a step s + ((f h) t) / l
// by two operations on doubles and Store's rounding of the result (Real::StoreNearby), which is
// exact when the doubles lie within 6 places of the value Store rounds:
// - term = t * (f h / l) lies within (2^-52 + 2^-106) |T| + 2^-1075 of T = (f h) t / l (two
//   roundings of at most 2^-53 each, and a denormal's last place), the extended term within
//   2^-62 |T| of T;
// - with term's exponent at most one above that of nearby = s + term (2^e <= |nearby| <
//   2^(e+1), places u = 2^(e-52)), |T| < 2^(e+2) (1 + 2^-51): so term is within 4u (1 + 2^-50) +
//   2^-1075 of T, the extended term within 2^-8 u, nearby within u/2 of s + term, and the
//   extended sum's rounding to 64 bits moves it by at most 2^-10 u: in all less than 4.6 u +
//   2^-1075, below 6 u for any nearby whose rounding is in the storage range (u from 2^-181 on).
// The exponent may drop by one at a step without a doubt: the sums of a square wave's series
// hover around 1 and -1. Where the exponents or Real::StoreNearby cannot vouch, the step is
// Store's own.
class TermsAsDoubles {
 public:
  // False (and nothing to use) where f h and l are not exact as doubles or their quotient is not
  // a normal double.
  TermsAsDoubles(Extended f_times_h, const ExtendedDivisor& l, Extended l_value)
      : f_times_h_(f_times_h), l_(l) {
    const auto f_h = static_cast<double>(f_times_h), l_double = static_cast<double>(l_value);
    ratio_ = f_h / l_double;
    const std::uint64_t exponent = ExponentBits(ratio_);
    usable_ = Extended(f_h) == f_times_h && Extended(l_double) == l_value && exponent != 0 &&
              exponent != 0x7FF;
  }
  bool usable() const { return usable_; }

  double ratio() const { return ratio_; }

  // The step by Store, where the doubles cannot vouch.
  [[gnu::noinline]] double StepByStore(double s, double t) const {
    const Real sum = Real::Store(Extended(s) + l_.Divide(f_times_h_ * Extended(t)));
    return sum.StoredDouble();
  }

 private:
  Extended f_times_h_;
  const ExtendedDivisor& l_;
  double ratio_ = 0;
  bool usable_ = false;
};

// Both sums in the two lanes of one register, each lane the step's bits (lanes.hpp).
void AddTermsAsDoubles(std::span<const DoubleSineCosine> trig, const TermsAsDoubles& terms, Real& a,
                       Real& b) {
  double sum_a = a.StoredDouble(), sum_b = b.StoredDouble();
  lanes::StepsOfSineCosinePairs(trig.data(), trig.size(), terms.ratio(), sum_b, sum_a,
                                [&](double s, double t) { return terms.StepByStore(s, t); });
  a = Real::OfStoredDouble(sum_a);
  b = Real::OfStoredDouble(sum_b);
}

// Adds the terms of consecutive points, all with the same f, to both sums, in the points' order.
template <typename Kept>
void AddTermsOfPoints(const SeriesSetup& setup, Extended f, std::span<const Kept> trig,
                      HarmonicPair& pair) {
  const ExtendedDivisor l(setup.l.value());
  const Extended f_times_h = f * setup.h.value();
  Real a = pair.a, b = pair.b;  // locals the compiler can keep in registers
  if constexpr (std::is_same_v<Kept, DoubleSineCosine>) {
    const TermsAsDoubles terms(f_times_h, l, setup.l.value());
    if (terms.usable()) {
      AddTermsAsDoubles(trig, terms, a, b);
      pair = {a, b};
      return;
    }
  }
  // Each step by Store.
  for (const Kept& t : trig) {
    a = Real::Store(a.value() + l.Divide(f_times_h * t.cos));
    b = Real::Store(b.value() + l.Divide(f_times_h * t.sin));
  }
  pair = {a, b};
}

// The terms of a function other than the step: f found at each rounded grid point, and each step
// s + ((f h) t) / l by Store, the expression of Coefficient itself (the division by the divisor
// is the division's bits, a kept sine or cosine the extended one exactly).
template <typename Kept>
void AddTermsPointByPoint(const SeriesSetup& setup, std::int32_t first, std::span<const Kept> trig,
                          HarmonicPair& pair) {
  const ExtendedDivisor l(setup.l.value());
  const Extended h = setup.h.value();
  Real a = pair.a, b = pair.b;
  for (std::size_t p = 0; p < trig.size(); ++p) {
    const Real x = Real::Store(GridPoint(setup, first + static_cast<std::int32_t>(p)));
    const Extended f_times_h = TargetValue(setup, x).value() * h;
    a = Real::Store(a.value() + l.Divide(f_times_h * Extended(trig[p].cos)));
    b = Real::Store(b.value() + l.Divide(f_times_h * Extended(trig[p].sin)));
  }
  pair = {a, b};
}

// AddHarmonicTerms for any kept form of the sines and cosines.
template <typename Kept>
void AddTermsOfSplitPoints(const SeriesSetup& setup, std::int32_t plus_one, std::int32_t first,
                           std::span<const Kept> trig, HarmonicPair& pair) {
  if (!IsStep(setup)) return AddTermsPointByPoint<Kept>(setup, first, trig, pair);
  // The step is -1 before plus_one and +1 from it on.
  const auto below = static_cast<std::size_t>(std::clamp<std::int64_t>(
      std::int64_t{plus_one} - first, 0, static_cast<std::int64_t>(trig.size())));
  AddTermsOfPoints<Kept>(setup, -1.0L, trig.first(below), pair);
  AddTermsOfPoints<Kept>(setup, 1.0L, trig.subspan(below), pair);
}

template <typename TrigT>
void AddHarmonicTermsWith(const SeriesSetup& setup, std::int16_t k, std::int32_t from,
                          std::int32_t to, std::int32_t plus_one, HarmonicPair& pair,
                          const StopToken& stop, void (*between_runs)()) {
  std::array<KeptSineCosine<TrigT>, kTrigBlock> block;
  ForRuns(from, to, stop, between_runs, [&](std::int32_t first, std::int32_t last) {
    ForBlocks(first, last, kTrigBlock, [&](std::int32_t start, std::int32_t count) {
      const std::span<KeptSineCosine<TrigT>> trig(block.data(), static_cast<std::size_t>(count));
      TrigOfPoints<TrigT>(setup, k, start, trig);
      AddTermsOfSplitPoints<KeptSineCosine<TrigT>>(setup, plus_one, start, trig, pair);
    });
  });
}

// The harmonics of HarmonicsInLanes, for the step function with both its terms' doubles usable:
// a block's angles harmonic by harmonic, laid out point by point ([p * 8 + harmonic]), their
// sines and cosines in one call, then the sums of all eight through the block's points in lanes,
// those where f is -1 and then those where it is +1, each sum in its points' order.
void StepHarmonicsInLanes(const SeriesSetup& setup, std::int16_t first_k, int count,
                          const TermsAsDoubles& minus, const TermsAsDoubles& plus,
                          std::array<double, kHarmonicsAtOnce>& sine_sums,
                          std::array<double, kHarmonicsAtOnce>& cosine_sums, const StopToken& stop,
                          void (*between_runs)()) {
  static_assert(kHarmonicsAtOnce == lanes::kHarmonicsInLanes);
  constexpr std::size_t kLanes = kHarmonicsAtOnce;
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  const int width = lanes::Width();
  std::array<double, kAnglesAtOnce> angles;                   // written before read
  std::array<double, kAnglesAtOnce * kLanes> lane_angles;     // written before read
  std::array<DoubleSineCosine, kAnglesAtOnce * kLanes> trig;  // written before read
  const auto exact_minus = [&](double s, double t) { return minus.StepByStore(s, t); };
  const auto exact_plus = [&](double s, double t) { return plus.StepByStore(s, t); };
  ForRuns(1, setup.m, stop, between_runs, [&](std::int32_t first, std::int32_t last) {
    ForBlocks(first, last, static_cast<std::int32_t>(kAnglesAtOnce),
              [&](std::int32_t start, std::int32_t size) {
                const auto points = static_cast<std::size_t>(size);
                for (std::size_t h = 0; h < kLanes; ++h) {
                  // The lanes past `count` repeat the last harmonic, whose sums nobody reads.
                  const auto k = static_cast<std::int16_t>(
                      first_k + std::min<int>(static_cast<int>(h), count - 1));
                  kernel::HarmonicAngles(setup, k).Fill(start, std::span(angles).first(points));
                  for (std::size_t p = 0; p < points; ++p) lane_angles[p * kLanes + h] = angles[p];
                }
                Trig::OfMany(std::span(lane_angles).first(points * kLanes), trig.data());
                const auto below = static_cast<std::size_t>(std::clamp<std::int64_t>(
                    std::int64_t{plus_one} - start, 0, static_cast<std::int64_t>(points)));
                lanes::StepsOfHarmonics(width, trig.data(), below, minus.ratio(), sine_sums.data(),
                                        cosine_sums.data(), exact_minus);
                lanes::StepsOfHarmonics(width, &trig[below * kLanes], points - below, plus.ratio(),
                                        sine_sums.data(), cosine_sums.data(), exact_plus);
              });
  });
}

// PartialSumsAt for `Points` points at once, their chains of additions interleaved (each a
// hundred dependent steps, which alone would leave the arithmetic units waiting).
template <typename TrigT, int Points, typename Out>
void PartialSumsOfGroup(const SeriesSetup& setup, const kernel::TableCoefficients& coefficients,
                        const Real* xs, std::size_t orders, Out& out) {
  const Extended l = setup.l.value();
  const int top = std::min<int>(static_cast<int>(orders) - 1, kMaxOrder);
  // trig[(j - 1) * Points + p]: order j at point p.
  std::array<KeptSineCosine<TrigT>, kMaxOrder * Points> trig;
  const auto count = static_cast<std::size_t>(std::max(top, 0)) * Points;
  if constexpr (kTrigTakesMany<TrigT>) {
    // Every angle ((j pi) x) / l first, then their sines and cosines in one call.
    std::array<double, kMaxOrder * Points> angles{};
    kernel::TableAngles<Points>(setup, xs, top, angles.data());
    TrigT::OfMany(std::span(angles).first(count), trig.data());
  } else {
    for (int j = 1; j <= top; ++j) {
      for (int p = 0; p < Points; ++p) {
        trig[(j - 1) * Points + p] = KeptOf<TrigT>(((j * kPi) * xs[p].value()) / l);
      }
    }
  }
  std::array<Real, Points> s;
  for (int p = 0; p < Points; ++p) out(p, 0, s[p] = setup.a[0]);
  if constexpr (kTrigGivesDoubles<TrigT>) {
    kernel::AddPartialSumsOfDoubles<Points>(setup, coefficients, top, trig.data(), s, out);
  } else {
    for (int j = 1; j <= top; ++j) {
      const Extended a = setup.a[j].value(), b = setup.b[j].value();
      for (int p = 0; p < Points; ++p) {
        const KeptSineCosine<TrigT>& t = trig[(j - 1) * Points + p];
        s[p] = Real::Store((s[p].value() + (a * t.cos)) + (b * t.sin));
        out(p, static_cast<std::size_t>(j), s[p]);
      }
    }
  }
  for (int p = 0; p < Points; ++p) {
    for (std::size_t j = top + 1; j < orders; ++j) out(p, j, s[p]);
  }
}

// Where a table's values go, order j of point p at a time: as Reals, sums[p * orders + j].
struct SumsOut {
  Real* sums;
  std::size_t orders;
  void operator()(int p, std::size_t j, Real sum) const { sums[p * orders + j] = sum; }
};

// PartialSumsAt for table_lanes::kPoints points at once, in the lanes of vector registers
// (table_lanes.hpp).
template <typename Out>
void PartialSumsInLanes(const SeriesSetup& setup, const kernel::table_lanes::Table& table,
                        const Real* xs, std::size_t orders, Out& out) {
  constexpr int kPoints = kernel::table_lanes::kPoints;
  const int top = std::min<int>(static_cast<int>(orders) - 1, kMaxOrder);
  std::array<double, kMaxOrder * kPoints> angles;          // written before read
  std::array<DoubleSineCosine, kMaxOrder * kPoints> trig;  // written before read
  const auto count = static_cast<std::size_t>(std::max(top, 0)) * kPoints;
  kernel::table_lanes::Angles(setup, table, xs, top, angles.data());
  Trig::OfMany(std::span(angles).first(count), trig.data());
  std::array<Real, kPoints> s;
  for (int p = 0; p < kPoints; ++p) out(p, 0, s[p] = setup.a[0]);
  kernel::table_lanes::AddPartialSums(setup, table, top, trig.data(), s, out);
  for (int p = 0; p < kPoints; ++p) {
    for (std::size_t j = top + 1; j < orders; ++j) out(p, j, s[p]);
  }
}

// The table of xs, table_lanes::kPoints points at a time in lanes and the rest one by one, the
// values of the points from p on going to out_at(p).
template <typename OutAt>
void TableInGroups(const SeriesSetup& setup, std::span<const Real> xs, std::size_t orders,
                   OutAt out_at) {
  const int top = std::min<int>(static_cast<int>(orders) - 1, kMaxOrder);
  std::size_t p = 0;
  if constexpr (kTrigTakesMany<Trig> && kTrigGivesDoubles<Trig>) {
    constexpr auto kGroup = static_cast<std::size_t>(kernel::table_lanes::kPoints);
    if (xs.size() >= kGroup) {
      const kernel::table_lanes::Table table(setup, top);
      for (; p + kGroup <= xs.size(); p += kGroup) {
        PartialSumsInLanes(setup, table, &xs[p], orders, out_at(p));
      }
    }
  }
  if (p == xs.size()) return;
  const kernel::TableCoefficients coefficients(setup, top);
  for (; p < xs.size(); ++p) {
    PartialSumsOfGroup<Trig, 1>(setup, coefficients, &xs[p], orders, out_at(p));
  }
}

// ScaledPartialSumsAt through the arithmetic's outlet Out; false where it has none.
template <typename Out = kernel::ScaledOut>
bool ScaledTable([[maybe_unused]] const SeriesSetup& setup,
                 [[maybe_unused]] std::span<const Real> xs,
                 [[maybe_unused]] const IntegerScale& scale,
                 [[maybe_unused]] std::span<std::int64_t> scaled) {
  if constexpr (std::is_void_v<Out> || !kTrigGivesDoubles<Trig>) {
    return false;
  } else {
    if (xs.empty() || !Out::Takes(scale)) return false;
    const std::size_t orders = scaled.size() / xs.size();
    if (orders == 0) return true;
    Out out(scale, orders);
    TableInGroups(setup, xs, orders, [&](std::size_t p) -> Out& {
      out.Into(&scaled[p * orders]);
      return out;
    });
    return !out.failed();
  }
}

}  // namespace

std::int32_t FirstPointAtPlusOne(const SeriesSetup& setup) {
  if (!IsStep(setup)) return 0;
  std::int64_t low = 1, high = std::int64_t{setup.m} + 1;
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    const Real x = Real::Store(GridPoint(setup, static_cast<std::int32_t>(mid)));
    if (TargetValue(x).value() > 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return static_cast<std::int32_t>(low);
}

void HarmonicTrig(const SeriesSetup& setup, std::int16_t k, std::int32_t first,
                  std::span<HarmonicSineCosine> trig) {
  TrigOfPoints<Trig>(setup, k, first, trig);
}

void AddHarmonicTerms(const SeriesSetup& setup, std::int32_t plus_one, std::int32_t first,
                      std::span<const HarmonicSineCosine> trig, HarmonicPair& pair) {
  AddTermsOfSplitPoints<HarmonicSineCosine>(setup, plus_one, first, trig, pair);
}

Real ConstantTermOneByOne(const SeriesSetup& setup, StopToken stop, void (*between_runs)()) {
  const ExtendedDivisor l(setup.l.value());
  const Extended h = setup.h.value();
  Real s;
  ForPoints(1, setup.m, stop, between_runs, [&](std::int32_t i) {
    const Extended f = TargetValue(setup, Real::Store(GridPoint(setup, i))).value();
    s = Real::Store(s.value() + l.Divide(f * (h * 0.5L)));
  });
  return s;
}

Real ConstantTermOfStep(const SeriesSetup& setup) {
  if (setup.m < 1) return Real{};
  // The terms (f (h 0.5)) / l: one increment for the points where f is -1, then its negation.
  const ExtendedDivisor l(setup.l.value());
  const Extended half_h = setup.h.value() * 0.5L;
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  const Real below = AddEqualSteps(Real{}, l.Divide(-1.0L * half_h), std::int64_t{plus_one} - 1);
  return AddEqualSteps(below, l.Divide(1.0L * half_h), std::int64_t{setup.m} - plus_one + 1);
}

Real ConstantTerm(const SeriesSetup& setup, StopToken stop, void (*between_runs)()) {
  // A target function whose terms are not all equal adds them one by one.
  if (!IsStep(setup)) return ConstantTermOneByOne(setup, stop, between_runs);
  // The step function's sum, a few thousand operations whatever the grid: nothing to stop or to
  // break between.
  if (stop.stop_requested()) return Real{};
  return ConstantTermOfStep(setup);
}

template <typename TrigT>
HarmonicPair HarmonicsWith(const SeriesSetup& setup, std::int16_t k, StopToken stop,
                           void (*between_runs)()) {
  // The same sums as Coefficient's, without finding f again at every point.
  HarmonicPair pair;
  if (setup.m < 1) return pair;
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  AddHarmonicTermsWith<TrigT>(setup, k, 1, setup.m, plus_one, pair, stop, between_runs);
  return pair;
}

void HarmonicsInLanes(const SeriesSetup& setup, std::int16_t first, int count, HarmonicPair* pairs,
                      StopToken stop, void (*between_runs)()) {
  count = std::clamp(count, 0, kHarmonicsAtOnce);
  if (count == 0) return;
  if (setup.m < 1) {
    std::fill(pairs, pairs + count, HarmonicPair{});
    return;
  }
  const ExtendedDivisor l(setup.l.value());
  const Extended h = setup.h.value();
  const TermsAsDoubles minus(-1.0L * h, l, setup.l.value()), plus(1.0L * h, l, setup.l.value());
  if constexpr (kTrigTakesMany<Trig> && kTrigGivesDoubles<Trig>) {
    if (IsStep(setup) && minus.usable() && plus.usable()) {
      std::array<double, kHarmonicsAtOnce> sine_sums{}, cosine_sums{};  // +0, as Real{} is
      StepHarmonicsInLanes(setup, first, count, minus, plus, sine_sums, cosine_sums, stop,
                           between_runs);
      for (int i = 0; i < count; ++i) {
        pairs[i] = {Real::OfStoredDouble(cosine_sums[i]), Real::OfStoredDouble(sine_sums[i])};
      }
      return;
    }
  }
  for (int i = 0; i < count; ++i) {
    pairs[i] = Harmonics(setup, static_cast<std::int16_t>(first + i), stop, between_runs);
  }
}

void PartialSumsAt(const SeriesSetup& setup, std::span<const Real> xs, std::span<Real> sums) {
  if (xs.empty()) return;
  const std::size_t orders = sums.size() / xs.size();
  if (orders == 0) return;
  SumsOut out{sums.data(), orders};
  TableInGroups(setup, xs, orders, [&](std::size_t p) -> SumsOut& {
    out.sums = &sums[p * orders];
    return out;
  });
}

bool ScaledPartialSumsAt(const SeriesSetup& setup, std::span<const Real> xs,
                         const IntegerScale& scale, std::span<std::int64_t> scaled) {
  return ScaledTable(setup, xs, scale, scaled);
}

HarmonicPair Harmonics(const SeriesSetup& setup, std::int16_t k, StopToken stop,
                       void (*between_runs)()) {
  return HarmonicsWith<Trig>(setup, k, stop, between_runs);
}

#define FOURIER_INSTANTIATE(TrigT)                                                        \
  template HarmonicPair HarmonicsWith<TrigT>(const SeriesSetup&, std::int16_t, StopToken, \
                                             void (*)());
FOURIER_INSTANTIATE(PortableTrig)
FOURIER_INSTANTIATE(LibraryTrig)
FOURIER_INSTANTIATE(DoubleTrig)
#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
FOURIER_INSTANTIATE(X87Trig)
#endif
#undef FOURIER_INSTANTIATE

}  // namespace fourier
