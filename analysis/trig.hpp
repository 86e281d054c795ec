// Sine and cosine of one angle, in extended precision: the one place where the program's
// trigonometric functions are chosen.
#pragma once

#include <cfloat>  // LDBL_MANT_DIG
#include <cmath>   // std::sin, std::cos

#include "analysis/real.hpp"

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
// twelve times faster than sinl and cosl. The program's choice: its last bits differ from
// sinl's, but the sums of a few thousand terms that use it never move a printed digit or a pixel
// (the tests compare listings and curves with sinl's), and every curve costs a third less than
// with FSINCOS.
struct DoubleTrig {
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

using Trig = DoubleTrig;

}  // namespace fourier
