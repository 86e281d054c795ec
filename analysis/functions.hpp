// The functions whose series the program shows: one row each, with its formula in the exact order
// of evaluation, its closed-form coefficients, its jumps and its texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/real.hpp"

namespace fourier {

// The integrals that a function's coefficients approximate, (1/l) times the integral over
// (-l, l) of f(x) cos(k pi x / l) (a) and of f(x) sin(k pi x / l) (b); for k = 0, a is the
// constant term (1/(2l)) times the integral of f and b is 0.
struct ClosedForm {
  Extended a;
  Extended b;
};

// One function: everything the program needs to know of it.
struct TargetFunction {
  std::string_view name;     // the value of --function, ?function= and the menu
  std::string_view formula;  // f on (-l, l), as the texts show it
  // f(x) for the interval's l, formed from the Real argument in extended precision and stored.
  Real (*value)(Real x, Real l);
  // The integrals of order k with pi as the program takes it (kPi), its sines and cosines
  // included, so that they differ from the coefficients by the rectangle rule's error alone.
  // `backwards` is l < 0: the interval (-l, l) runs from the right to the left, and the
  // integral, with u = x / l, is that of f(l u) over u in (-1, 1).
  ClosedForm (*closed_form)(std::int16_t k, bool backwards);
  // Where f or its periodic extension jumps, as multiples of l in [-1, 1].
  std::span<const Extended> jumps;
  bool even;                // f(-x) = f(x): its series has cosines only, and a0 is shown
  std::string_view lesson;  // what it teaches, for the menu and the manual page
};

// Every function, the step first (the default). A new one is a row of this table.
std::span<const TargetFunction> TargetFunctions();

// The step function: -1 below zero, +1 at zero and above.
const TargetFunction& StepFunction();

// The function named so, or nullopt.
const TargetFunction* FindTargetFunction(std::string_view name);

// The names of the functions for a message, "step, sawtooth, triangle, pulse or parabola".
std::string NamesOfTargetFunctions(std::string_view or_word = " or ");

}  // namespace fourier
