// Grid, coefficients and partial sums, each evaluated in the order the brackets give:
// the order decides the last bits, and so the sign of a coefficient that prints as zero.
#include "analysis/series.hpp"

#include <algorithm>  // std::min

namespace fourier {

void SetUpGrid(SeriesSetup& setup, Real l) {
  setup.l = l;
  setup.h = Real::Store(0.001L);
  setup.m = Round((setup.l.value() * 2) / setup.h.value());
}

namespace {

// How many grid points a sum runs between two looks at its stop token: a few hundred
// microseconds of work, and a look costs one load.
constexpr std::int64_t kPointsBetweenLooks = 4096;

// Calls step(i) for i = from ... to in order, in runs of kPointsBetweenLooks points with a look
// at the stop token before each, and between_runs (when given) called between them; false when
// it stopped early. The runs change no bit of the sums.
template <typename Step>
bool ForPoints(std::int32_t from, std::int32_t to, const StopToken& stop, void (*between_runs)(),
               Step step) {
  for (std::int64_t run = from; run <= to; run += kPointsBetweenLooks) {
    if (run > from && between_runs != nullptr) between_runs();
    if (stop.stop_requested()) return false;
    const auto last =
        static_cast<std::int32_t>(std::min<std::int64_t>(to, run + kPointsBetweenLooks - 1));
    for (auto i = static_cast<std::int32_t>(run); i <= last; ++i) step(i);
  }
  return true;
}

// One step of a harmonic's rectangle sum: s + ((f h) t) / l for t the cosine or sine.
inline Real AddTerm(Real s, Extended f_times_h, Extended t, Extended l) {
  return Real::Store(s.value() + ((f_times_h * t) / l));
}

// The first grid point (of 1 ... m) where the step function is +1, or m + 1: the rounded grid
// points grow with i, so f is -1 before it and +1 from it on.
std::int32_t FirstPointAtPlusOne(const SeriesSetup& setup) {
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

template <typename TrigT>
void AddHarmonicTerms(const SeriesSetup& setup, std::int16_t k, std::int32_t from, std::int32_t to,
                      Extended f, HarmonicPair& pair, const StopToken& stop,
                      void (*between_runs)()) {
  const Extended l = setup.l.value();
  const Extended f_times_h = f * setup.h.value();
  Real a = pair.a, b = pair.b;  // locals the compiler can keep in registers
  ForPoints(from, to, stop, between_runs, [&](std::int32_t i) {
    const Extended x = GridPoint(setup, i);  // the angle takes the unrounded point
    const SineCosine t = TrigT::Of(((k * kPi) * x) / l);
    a = AddTerm(a, f_times_h, t.cos, l);
    b = AddTerm(b, f_times_h, t.sin, l);
  });
  pair = {a, b};
}

}  // namespace

Real ConstantTerm(const SeriesSetup& setup, StopToken stop, void (*between_runs)()) {
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  ForPoints(1, setup.m, stop, between_runs, [&](std::int32_t i) {
    const Extended f = TargetValue(Real::Store(GridPoint(setup, i))).value();
    s = Real::Store(s.value() + ((f * (h * 0.5L)) / l));
  });
  return s;
}

template <typename TrigT>
HarmonicPair HarmonicsWith(const SeriesSetup& setup, std::int16_t k, StopToken stop,
                           void (*between_runs)()) {
  // The same sums as Coefficient's, without finding f again at every point.
  HarmonicPair pair;
  if (setup.m < 1) return pair;
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  AddHarmonicTerms<TrigT>(setup, k, 1, plus_one - 1, -1.0L, pair, stop, between_runs);
  AddHarmonicTerms<TrigT>(setup, k, plus_one, setup.m, 1.0L, pair, stop, between_runs);
  return pair;
}

template <typename TrigT>
Real CoefficientWith(const SeriesSetup& setup, std::int16_t kind, std::int16_t k) {
  if (k == 0) return ConstantTerm(setup);
  if (kind != kCosine && kind != kSine) return Real{};
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  for (std::int32_t i = 1; i <= setup.m; ++i) {
    const Extended x = GridPoint(setup, i);
    const Extended f_times_h = TargetValue(Real::Store(x)).value() * h;
    const SineCosine t = TrigT::Of(((k * kPi) * x) / l);
    s = AddTerm(s, f_times_h, kind == kCosine ? t.cos : t.sin, l);
  }
  return s;
}

template <typename TrigT>
Real PartialSumWith(const SeriesSetup& setup, Real x, std::int16_t k) {
  const Extended l = setup.l.value();
  const int order = std::min<int>(k, kMaxOrder);
  Real s = setup.a[0];
  for (int j = 1; j <= order; ++j) {
    const SineCosine t = TrigT::Of(((j * kPi) * x.value()) / l);
    s = Real::Store((s.value() + (setup.a[j].value() * t.cos)) + (setup.b[j].value() * t.sin));
  }
  return s;
}

template <typename TrigT>
void PartialSumsWith(const SeriesSetup& setup, Real x, std::span<Real> sums) {
  if (sums.empty()) return;
  const Extended l = setup.l.value();
  const int top = std::min<int>(static_cast<int>(sums.size()) - 1, kMaxOrder);
  Real s = setup.a[0];
  sums[0] = s;
  for (int j = 1; j <= top; ++j) {
    const SineCosine t = TrigT::Of(((j * kPi) * x.value()) / l);
    s = Real::Store((s.value() + (setup.a[j].value() * t.cos)) + (setup.b[j].value() * t.sin));
    sums[j] = s;
  }
  for (std::size_t j = top + 1; j < sums.size(); ++j) sums[j] = s;
}

Real Coefficient(const SeriesSetup& setup, std::int16_t kind, std::int16_t k) {
  return CoefficientWith<Trig>(setup, kind, k);
}

HarmonicPair Harmonics(const SeriesSetup& setup, std::int16_t k, StopToken stop,
                       void (*between_runs)()) {
  return HarmonicsWith<Trig>(setup, k, stop, between_runs);
}

Real PartialSum(const SeriesSetup& setup, Real x, std::int16_t k) {
  return PartialSumWith<Trig>(setup, x, k);
}

void PartialSums(const SeriesSetup& setup, Real x, std::span<Real> sums) {
  PartialSumsWith<Trig>(setup, x, sums);
}

#define FOURIER_INSTANTIATE(TrigT)                                                        \
  template HarmonicPair HarmonicsWith<TrigT>(const SeriesSetup&, std::int16_t, StopToken, \
                                             void (*)());                                 \
  template Real CoefficientWith<TrigT>(const SeriesSetup&, std::int16_t, std::int16_t);   \
  template Real PartialSumWith<TrigT>(const SeriesSetup&, Real, std::int16_t);            \
  template void PartialSumsWith<TrigT>(const SeriesSetup&, Real, std::span<Real>);
FOURIER_INSTANTIATE(LibraryTrig)
FOURIER_INSTANTIATE(DoubleTrig)
#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
FOURIER_INSTANTIATE(X87Trig)
#endif
#undef FOURIER_INSTANTIATE

}  // namespace fourier
