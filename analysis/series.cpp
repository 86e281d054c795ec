// Grid, coefficients and partial sums, each evaluated in the order the brackets give:
// the order decides the last bits, and so the sign of a coefficient that prints as zero.
#include "analysis/series.hpp"

#include <algorithm>  // std::min
#include <cmath>      // std::cos, std::sin

namespace fourier {

void SetUpGrid(SeriesSetup& setup, Real l) {
  setup.l = l;
  setup.h = Real::Store(0.001L);
  setup.m = Round((setup.l.value() * 2) / setup.h.value());
}

namespace {

Real ConstantTerm(const SeriesSetup& setup) {
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  for (std::int32_t i = 1; i <= setup.m; ++i) {
    const Extended f = TargetValue(Real::Store(GridPoint(setup, i))).value();
    s = Real::Store(s.value() + ((f * (h * 0.5L)) / l));
  }
  return s;
}

template <typename Trigonometric>
Real HarmonicTerm(const SeriesSetup& setup, std::int16_t k, Trigonometric trigonometric) {
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  for (std::int32_t i = 1; i <= setup.m; ++i) {
    const Extended x = GridPoint(setup, i);  // the angle takes the unrounded point
    const Extended f = TargetValue(Real::Store(x)).value();
    s = Real::Store(s.value() + (((f * h) * trigonometric(((k * kPi) * x) / l)) / l));
  }
  return s;
}

}  // namespace

Real Coefficient(const SeriesSetup& setup, std::int16_t kind, std::int16_t k) {
  if (k == 0) return ConstantTerm(setup);
  if (kind == kCosine) return HarmonicTerm(setup, k, [](Extended t) { return std::cos(t); });
  if (kind == kSine) return HarmonicTerm(setup, k, [](Extended t) { return std::sin(t); });
  return Real{};
}

Real PartialSum(const SeriesSetup& setup, Real x, std::int16_t k) {
  const Extended l = setup.l.value();
  const int order = std::min<int>(k, kMaxOrder);
  Real s = setup.a[0];
  for (int j = 1; j <= order; ++j) {
    const Extended angle = ((j * kPi) * x.value()) / l;
    s = Real::Store((s.value() + (setup.a[j].value() * std::cos(angle))) +
                    (setup.b[j].value() * std::sin(angle)));
  }
  return s;
}

}  // namespace fourier
