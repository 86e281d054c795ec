// Sine and cosine of one angle, in extended precision: the one place where the program's
// trigonometric functions are chosen.
#pragma once

#include <cfloat>
#include <cmath>
#include <span>
#include <type_traits>

#include "analysis/real.hpp"
#include "analysis/sine_cosine.hpp"

namespace fourier {

struct SineCosine {
  Extended sin;
  Extended cos;
};

// The C library's sinl and cosl: correctly rounded to the last bit, and slow (a few hundred
// nanoseconds a pair).
struct LibraryTrig {
  static SineCosine Of(Extended angle) {
    const auto x = static_cast<long double>(angle);
    return {std::sin(x), std::cos(x)};
  }
};

// The C library's double-precision sincos: the angle and both results rounded to double, about
// twelve times faster than sinl and cosl. Its last bits differ between C libraries, and glibc's
// between processors with and without fused multiply-add, which it chooses at run time.
struct DoubleTrig {
  static constexpr bool kDoubleResults = true;  // both results are doubles
  static SineCosine Of(Extended angle) {
    double sine = 0, cosine = 0;
    ::sincos(static_cast<double>(angle), &sine, &cosine);
    return {sine, cosine};
  }
};

#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
// The x87 FSINCOS instruction: both in extended precision in one step, about seven times
// faster than sinl and cosl.
struct X87Trig {
  static SineCosine Of(Extended angle) {
    Extended sine, cosine;
    __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(angle));
    return {sine, cosine};
  }
};
#endif

// The program's own sine and cosine in double precision (analysis/sine_cosine.hpp): the angle and
// both results rounded to double, on basic IEEE operations only, so the bits are the same on
// x86-64 with and without FMA, on aarch64 and in WebAssembly, with any C library. The program's
// choice: double is allowed as well as extended, and its last bits, like the library's, never
// move a printed digit or a point of the pictures of the sums of a few thousand terms that use it
// (the tests compare listings and curves with sinl's); it costs about what the library's double
// sincos does. (SLEEF's pure-C functions would give the same bits everywhere too, but no SLEEF is
// packaged for WebAssembly.)
struct PortableTrig {
  static constexpr bool kDoubleResults = true;  // both results are doubles
  static SineCosine Of(Extended angle) {
    const DoubleSineCosine t = SineCosineOf(static_cast<double>(angle));
    return {t.sin, t.cos};
  }
  // Of many angles at once (each already rounded to double), the same bits.
  static void OfMany(std::span<const double> angles, DoubleSineCosine* out) {
    SineCosineOfMany(angles.data(), angles.size(), out);
  }
};

// Where a choice's results are doubles (kDoubleResults), the loops that keep many of them for a
// while keep them as doubles: exact, half the memory and quicker to load than extended values.
template <typename TrigT>
// constexpr, so never initialised at run time:
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
inline constexpr bool kTrigGivesDoubles = requires {
  requires TrigT::kDoubleResults;
};
template <typename TrigT>
using KeptSineCosine = std::conditional_t<kTrigGivesDoubles<TrigT>, DoubleSineCosine, SineCosine>;

// Whether a choice also takes many angles at once (OfMany), as doubles into doubles.
template <typename TrigT>
// constexpr, so never initialised at run time:
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
inline constexpr bool kTrigTakesMany =
    kTrigGivesDoubles<TrigT>&& requires(std::span<const double> angles, DoubleSineCosine* out) {
  TrigT::OfMany(angles, out);
};

// The sine and cosine of an angle as KeptSineCosine<TrigT> holds them.
template <typename TrigT>
KeptSineCosine<TrigT> KeptOf(Extended angle) {
  const SineCosine t = TrigT::Of(angle);
  if constexpr (kTrigGivesDoubles<TrigT>) {
    return {static_cast<double>(t.sin), static_cast<double>(t.cos)};
  } else {
    return t;
  }
}

using Trig = PortableTrig;

}  // namespace fourier
