// The Fourier series of the chosen function (the step by default): sampling grid, target
// function, coefficients and partial sums, as plain functions over the program-wide SeriesSetup.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "analysis/functions.hpp"
#include "analysis/real.hpp"
#include "analysis/trig.hpp"
#include "platform/threads/stop.hpp"

namespace fourier {

// The coefficient tables hold the orders 0 to kMaxOrder.
inline constexpr int kMaxOrder = 100;

// Pi as every angle of the program takes it.
inline constexpr Extended kPi = 3.1416L;

// The state of the analysis: written during the dialogue, only read afterwards.
struct SeriesSetup {
  Real l;                               // half-length of the interval (-l, l), as entered
  Real h;                               // the step, 0.001 in storage precision
  std::int32_t m = 0;                   // number of steps that cover the interval
  std::int16_t n = 0;                   // highest harmonic, as entered
  std::array<Real, kMaxOrder + 1> a{};  // a[0] is the constant term
  std::array<Real, kMaxOrder + 1> b{};  // b[0] is never used
  const TargetFunction* function = &StepFunction();  // f, chosen before the dialogue
};

// The kinds of coefficient that Coefficient computes for k != 0.
enum CoefficientKind : std::int16_t { kCosine = 1, kSine = 2 };

// Stores l and lays the grid over (-l, l): h <- 0.001, m <- Round((l * 2) / h).
// m is a 32-bit count, so an l beyond the 16-bit range still gets its true number of steps.
void SetUpGrid(SeriesSetup& setup, Real l);

// x_i = (-l) + i * h, in extended precision.
inline Extended GridPoint(const SeriesSetup& setup, std::int32_t i) {
  return -setup.l.value() + static_cast<Extended>(i) * setup.h.value();
}

// The step function: -1 below zero, +1 at zero and above.
inline Real TargetValue(Real x) {
  return Real::Store(x.value() < 0 ? -1.0L : 1.0L);
}

// The setup's function at x, for its l.
inline Real TargetValue(const SeriesSetup& setup, Real x) {
  return setup.function->value(x, setup.l);
}

// Whether the setup's function is the step, whose sums have fast forms of their own.
inline bool IsStep(const SeriesSetup& setup) {
  return setup.function == &StepFunction();
}

// One coefficient as a rectangle sum over the grid at the right end of each step:
// k = 0 the constant term (whatever the kind), otherwise a_k for kCosine, b_k for kSine, and 0
// for any other kind.
Real Coefficient(const SeriesSetup& setup, std::int16_t kind, std::int16_t k);

// S_k(x) = a0 + sum over j = 1..k of (a_j cos(j pi x / l) + b_j sin(j pi x / l)), the
// accumulator rounded to storage precision after each harmonic; for k <= 0 it is a0.
// Orders above the tables count as kMaxOrder.
Real PartialSum(const SeriesSetup& setup, Real x, std::int16_t k);

// The faster forms (analysis/fast_series.cpp), bit for bit the same values. Those that take a stop
// token look at it every few thousand grid points and, once a stop is requested, return early with
// a value nobody is to use; between_runs, when given, is called at those points too (where a front
// end without threads lets its events through), and changes no bit of the sums.

// Coefficient(setup, kind, 0).
Real ConstantTerm(const SeriesSetup& setup, StopToken stop = {}, void (*between_runs)() = nullptr);

struct HarmonicPair {
  Real a;  // Coefficient(setup, kCosine, k)
  Real b;  // Coefficient(setup, kSine, k)
};
// Both coefficients of harmonic k != 0 in one pass: they share the angle, and each sum still
// runs in its own order.
HarmonicPair Harmonics(const SeriesSetup& setup, std::int16_t k, StopToken stop = {},
                       void (*between_runs)() = nullptr);

// Harmonics(setup, k) for the harmonics k = first ... first + count - 1 (count at most
// kHarmonicsAtOnce) into pairs[0 ... count - 1], the same bits, in one pass over the grid: for
// the step function, their sums side by side in vector lanes (analysis/lanes.hpp), each lane's
// step the scalar step's; for any other function, or a grid the doubles cannot serve, one
// harmonic after another.
inline constexpr int kHarmonicsAtOnce = 8;
void HarmonicsInLanes(const SeriesSetup& setup, std::int16_t first, int count, HarmonicPair* pairs,
                      StopToken stop = {}, void (*between_runs)() = nullptr);

// A harmonic's two sums in pieces, so that its trigonometry can be spread over threads while
// its additions keep their one order: Harmonics(setup, k) is AddHarmonicTerms over the pieces of
// 1 ... m in order, each with the HarmonicTrig of its points.

// For the step, the first grid point (of 1 ... m) where it is +1, or m + 1: the rounded grid
// points increase with i, so f is -1 before it and +1 from it on. For any other function, 0 (its
// terms take f point by point).
std::int32_t FirstPointAtPlusOne(const SeriesSetup& setup);

// The sines and cosines of harmonic k's angles at grid points first ... first + trig.size() - 1.
using HarmonicSineCosine = KeptSineCosine<Trig>;
void HarmonicTrig(const SeriesSetup& setup, std::int16_t k, std::int32_t first,
                  std::span<HarmonicSineCosine> trig);

// Adds the terms of those points to both sums of pair, in the points' order; plus_one is
// FirstPointAtPlusOne(setup). The step's terms take f from plus_one, any other function's from
// TargetValue at each point, each step by Store as Coefficient takes it.
void AddHarmonicTerms(const SeriesSetup& setup, std::int32_t plus_one, std::int32_t first,
                      std::span<const HarmonicSineCosine> trig, HarmonicPair& pair);

// sums[k] = PartialSum(setup, x, k) for every k below sums.size(), in one pass over the
// harmonics: rounded after each harmonic, the running sum of order k passes through every lower
// order.
void PartialSums(const SeriesSetup& setup, Real x, std::span<Real> sums);

// PartialSums at several points: sums[p * orders + k] = PartialSum(setup, xs[p], k) for every
// k below orders = sums.size() / xs.size().
void PartialSumsAt(const SeriesSetup& setup, std::span<const Real> xs, std::span<Real> sums);

// A scale from values to integers, v -> origin - Round(factor v): for factor > 0 the integers
// fall as the values rise. Round reports an integer outside the 32-bit range.
struct IntegerScale {
  Extended factor;
  std::int64_t origin;
  std::int64_t Of(Real value) const { return origin - std::int64_t{Round(factor * value.value())}; }
};

// scaled[p * orders + k] = scale.Of(PartialSum(setup, xs[p], k)) for every k below
// orders = scaled.size() / xs.size(), each put on the scale as it is found, in one pass, where
// the build's arithmetic has a way to (the x87's, for a factor exact as a double); false
// otherwise, and where one leaves the 32-bit range (leaving values nobody is to use): then they
// are for PartialSumsAt and IntegerScale::Of to find, in their order.
bool ScaledPartialSumsAt(const SeriesSetup& setup, std::span<const Real> xs,
                         const IntegerScale& scale, std::span<std::int64_t> scaled);

// The same routines with another choice of sine and cosine (for the tests that check that the
// choice changes no printed digit and no point of a picture).
template <typename TrigT>
Real CoefficientWith(const SeriesSetup& setup, std::int16_t kind, std::int16_t k);
template <typename TrigT>
HarmonicPair HarmonicsWith(const SeriesSetup& setup, std::int16_t k, StopToken stop = {},
                           void (*between_runs)() = nullptr);
template <typename TrigT>
Real PartialSumWith(const SeriesSetup& setup, Real x, std::int16_t k);
template <typename TrigT>
void PartialSumsWith(const SeriesSetup& setup, Real x, std::span<Real> sums);

}  // namespace fourier
