// The procedures of the series as they are defined, each evaluated in the order the brackets
// give: the order decides the last bits, and so the sign of a coefficient that prints as zero.
// The faster forms (fast_series.cpp) give the same bits; these are their oracle.
#include "analysis/series.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "analysis/grid_walk.hpp"

namespace fourier {
namespace {

// One step of a harmonic's rectangle sum: s + ((f h) t) / l for t the cosine or sine.
inline Real AddTerm(Real s, Extended f_times_h, Extended t, Extended l) {
  return Real::Store(s.value() + ((f_times_h * t) / l));
}

}  // namespace

// The grid: h = 0.001 and m = Round((l * 2) / h) steps over (-l, l).
void SetUpGrid(SeriesSetup& setup, Real l) {
  setup.l = l;
  setup.h = Real::Store(0.001L);
  setup.m = Round((setup.l.value() * 2) / setup.h.value());
}

namespace {

// The constant term: the rectangle sum of (f(x_i) (h 0.5)) / l over the grid points x_1 ... x_m.
Real ConstantTermSum(const SeriesSetup& setup) {
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  ForEachPoint(1, setup.m, [&](std::int32_t i) {
    const Extended f = TargetValue(setup, Real::Store(GridPoint(setup, i))).value();
    s = Real::Store(s.value() + (f * (h * 0.5L)) / l);
  });
  return s;
}

}  // namespace

// A coefficient: the rectangle sum over the grid points x_1 ... x_m (the right end of each step)
// of ((f(x_i) h) t) / l, t = cos((k pi) x_i / l) for a_k or sin((k pi) x_i / l) for b_k.
template <typename TrigT>
Real CoefficientWith(const SeriesSetup& setup, std::int16_t kind, std::int16_t k) {
  if (k == 0) return ConstantTermSum(setup);
  if (kind != kCosine && kind != kSine) return Real{};
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  ForEachPoint(1, setup.m, [&](std::int32_t i) {
    const Extended x = GridPoint(setup, i);
    const Extended f_times_h = TargetValue(setup, Real::Store(x)).value() * h;
    const SineCosine t = TrigT::Of(((k * kPi) * x) / l);
    s = AddTerm(s, f_times_h, kind == kCosine ? t.cos : t.sin, l);
  });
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

Real PartialSum(const SeriesSetup& setup, Real x, std::int16_t k) {
  return PartialSumWith<Trig>(setup, x, k);
}

void PartialSums(const SeriesSetup& setup, Real x, std::span<Real> sums) {
  PartialSumsWith<Trig>(setup, x, sums);
}

#define FOURIER_INSTANTIATE(TrigT)                                                      \
  template Real CoefficientWith<TrigT>(const SeriesSetup&, std::int16_t, std::int16_t); \
  template Real PartialSumWith<TrigT>(const SeriesSetup&, Real, std::int16_t);          \
  template void PartialSumsWith<TrigT>(const SeriesSetup&, Real, std::span<Real>);
FOURIER_INSTANTIATE(PortableTrig)
FOURIER_INSTANTIATE(LibraryTrig)
FOURIER_INSTANTIATE(DoubleTrig)
#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
FOURIER_INSTANTIATE(X87Trig)
#endif
#undef FOURIER_INSTANTIATE

}  // namespace fourier
