// How good the computed series is: the integrals its rectangle sums approximate, in closed form,
// and per order the partial sum's highest value inside (0, l) and its error against f.
#pragma once

#include <optional>
#include <vector>

#include "analysis/series.hpp"

namespace fourier {

// The integral that Coefficient(kind, k) approximates, with the same pi = 3.1416, in the closed
// form of the setup's function (TargetFunction::closed_form): for the step on (-l, l) the
// constant term and every a_k are 0, and
// b_k = (1/l) * integral of f(x) sin(k pi x / l) over (-l, l) = 2 (1 - cos(k pi)) / (k pi).
// For l < 0 the interval runs backwards: with u = x / l the integral is that of f(l u) over
// u in (-1, 1), the function's formula taken with the negative l (the step's b_k negated, the
// sawtooth and the parabola unchanged, the triangle 1 + 2 |u|, the pulse -1 throughout).
// nullopt for l = 0, where the integral has no meaning, and for a kind other than kCosine or
// kSine with k != 0.
std::optional<Extended> IntegralCoefficient(const SeriesSetup& setup, std::int16_t kind,
                                            std::int16_t k);

struct OrderAccuracy {
  // The largest S_k at the grid points inside (0, l) (the Gibbs overshoot); nullopt without such
  // a point.
  std::optional<Extended> largest_inside;
  // The root mean square of S_k - f at the grid points x_1 ... x_m; nullopt for m < 1.
  std::optional<Extended> rms_error;
};

// The accuracy of S_0 ... S_orders, the grid points rounded to Real as the pictures take them.
// Computed on all cores in pieces that depend only on m, so every machine gives the same bits.
std::vector<OrderAccuracy> Accuracy(const SeriesSetup& setup, int orders);

}  // namespace fourier
