// The series as the dialogue fills it, for the tests of the analysis and the pictures.
#pragma once

#include "analysis/series.hpp"

namespace fourier::testing {

// The grid for l and the coefficients up to n of the function, each in its own loop, by the
// given trigonometry.
template <typename TrigT = Trig>
SeriesSetup FilledSetup(Extended l, std::int16_t n = 0,
                        const TargetFunction& function = StepFunction()) {
  SeriesSetup setup;
  setup.function = &function;
  SetUpGrid(setup, Real::Store(l));
  setup.n = n;
  setup.a[0] = CoefficientWith<TrigT>(setup, kCosine, 0);
  for (std::int16_t k = 1; k <= n; ++k) {
    setup.a[k] = CoefficientWith<TrigT>(setup, kCosine, k);
    setup.b[k] = CoefficientWith<TrigT>(setup, kSine, k);
  }
  return setup;
}

}  // namespace fourier::testing
