// The table of functions: each one's value in the order its formula gives, and its closed-form
// coefficients from the polynomial pieces of f(l u) on (-1, 1).
#include "analysis/functions.hpp"

#include <cmath>
#include <iterator>

#include "analysis/series.hpp"

namespace fourier {
namespace {

Extended Magnitude(Extended x) {
  return x < 0 ? -x : x;
}

// step: -1 for x < 0, +1 otherwise.
Real StepValue(Real x, Real) {
  return Real::Store(x.value() < 0 ? -1.0L : 1.0L);
}

// sawtooth: x / l.
Real SawtoothValue(Real x, Real l) {
  return Real::Store(x.value() / l.value());
}

// triangle: 1 - ((2 |x|) / l).
Real TriangleValue(Real x, Real l) {
  return Real::Store(Extended{1} - (Extended{2} * Magnitude(x.value())) / l.value());
}

// pulse: +1 for |x| < (l / 2), -1 otherwise.
Real PulseValue(Real x, Real l) {
  return Real::Store(Magnitude(x.value()) < l.value() / Extended{2} ? 1.0L : -1.0L);
}

// parabola: (x / l) (x / l), the quotient rounded to extended once.
Real ParabolaValue(Real x, Real l) {
  const Extended ratio = x.value() / l.value();
  return Real::Store(ratio * ratio);
}

// f(l u) = c0 + c1 u + c2 u^2 for u in (from, to).
struct Piece {
  Extended from, to, c0, c1, c2;
};

// The integrals over a piece of p(u) cos(w u) and p(u) sin(w u), from the antiderivatives
// u^j cos and u^j sin (j = 0, 1, 2) at its ends, w = k pi.
ClosedForm PieceIntegrals(const Piece& piece, Extended w) {
  const auto at = [&](Extended u) {
    const SineCosine t = Trig::Of(w * u);
    const Extended w2 = w * w, w3 = w2 * w;
    const Extended cos_0 = t.sin / w, sin_0 = -t.cos / w;
    const Extended cos_1 = u * t.sin / w + t.cos / w2, sin_1 = -u * t.cos / w + t.sin / w2;
    const Extended cos_2 = u * u * t.sin / w + 2 * u * t.cos / w2 - 2 * t.sin / w3;
    const Extended sin_2 = -u * u * t.cos / w + 2 * u * t.sin / w2 + 2 * t.cos / w3;
    return ClosedForm{piece.c0 * cos_0 + piece.c1 * cos_1 + piece.c2 * cos_2,
                      piece.c0 * sin_0 + piece.c1 * sin_1 + piece.c2 * sin_2};
  };
  const ClosedForm high = at(piece.to), low = at(piece.from);
  return {high.a - low.a, high.b - low.b};
}

// Half the integral of p(u) over the piece.
Extended PieceMean(const Piece& piece) {
  const auto at = [&](Extended u) {
    return piece.c0 * u + piece.c1 * u * u / 2 + piece.c2 * u * u * u / 3;
  };
  return (at(piece.to) - at(piece.from)) / 2;
}

ClosedForm PiecewiseClosedForm(std::int16_t k, std::span<const Piece> pieces) {
  ClosedForm sum{0, 0};
  for (const Piece& piece : pieces) {
    if (k == 0) {
      sum.a += PieceMean(piece);
    } else {
      const ClosedForm part = PieceIntegrals(piece, k * kPi);
      sum.a += part.a;
      sum.b += part.b;
    }
  }
  return sum;
}

// The step's integrals, odd: a_k = 0 and b_k = 2 (1 - cos(k pi)) / (k pi), negated backwards.
ClosedForm StepClosedForm(std::int16_t k, bool backwards) {
  if (k == 0) return {0, 0};
  const Extended angle = k * kPi;
  const Extended integral = 2 * (1 - Extended{std::cos(static_cast<long double>(angle))}) / angle;
  return {0, backwards ? -integral : integral};
}

constexpr Piece kSawtooth[] = {{-1, 1, 0, 1, 0}};  // u, either way
constexpr Piece kTriangle[] = {{-1, 0, 1, 2, 0}, {0, 1, 1, -2, 0}};
constexpr Piece kTriangleBackwards[] = {{-1, 0, 1, -2, 0}, {0, 1, 1, 2, 0}};  // 1 + 2 |u|
constexpr Piece kPulse[] = {{-1, -0.5L, -1, 0, 0}, {-0.5L, 0.5L, 1, 0, 0}, {0.5L, 1, -1, 0, 0}};
constexpr Piece kPulseBackwards[] = {{-1, 1, -1, 0, 0}};  // |l u| < l / 2 nowhere
constexpr Piece kParabola[] = {{-1, 1, 0, 0, 1}};         // u^2, either way

constexpr Extended kStepJumps[] = {-1, 0, 1};
constexpr Extended kEndJumps[] = {-1, 1};
constexpr Extended kPulseJumps[] = {-0.5L, 0.5L};

// constexpr: the table is there before any dynamic initialisation that reads it.
constexpr TargetFunction kFunctions[] = {
    {"step", "-1 for x < 0, +1 for x >= 0", StepValue, StepClosedForm, kStepJumps, false,
     "a jump: the overshoot, coefficients falling as 1/k"},
    {"sawtooth", "x / l", SawtoothValue,
     [](std::int16_t k, bool) { return PiecewiseClosedForm(k, kSawtooth); }, kEndJumps, false,
     "the jump of its periodic extension at -l and l"},
    {"triangle",
     "1 - 2 |x| / l",
     TriangleValue,
     [](std::int16_t k, bool backwards) {
       return PiecewiseClosedForm(k, backwards ? std::span<const Piece>(kTriangleBackwards)
                                               : std::span<const Piece>(kTriangle));
     },
     {},
     true,
     "continuous: no overshoot, coefficients falling as 1/k^2, cosines only"},
    {"pulse", "+1 for |x| < l/2, -1 elsewhere", PulseValue,
     [](std::int16_t k, bool backwards) {
       return PiecewiseClosedForm(
           k, backwards ? std::span<const Piece>(kPulseBackwards) : std::span<const Piece>(kPulse));
     },
     kPulseJumps, true, "two jumps, even: cosines only"},
    {"parabola",
     "(x / l)^2",
     ParabolaValue,
     [](std::int16_t k, bool) { return PiecewiseClosedForm(k, kParabola); },
     {},
     true,
     "continuous and even, a0 = 1/3"},
};

}  // namespace

std::span<const TargetFunction> TargetFunctions() {
  return kFunctions;
}

const TargetFunction& StepFunction() {
  return kFunctions[0];
}

const TargetFunction* FindTargetFunction(std::string_view name) {
  for (const TargetFunction& function : kFunctions) {
    if (function.name == name) return &function;
  }
  return nullptr;
}

std::string NamesOfTargetFunctions(std::string_view or_word) {
  std::string names;
  for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
    if (i > 0) names += i + 1 == std::size(kFunctions) ? or_word : std::string_view(", ");
    names += kFunctions[i].name;
  }
  return names;
}

}  // namespace fourier
