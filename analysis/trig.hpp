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
  static SineCosine Of(Extended angle) { return {std::sin(angle), std::cos(angle)}; }
};

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
// The x87 FSINCOS instruction: both in extended precision in one step, about seven times
// faster. Its last bits differ from sinl's now and then; for the program's angles (at most
// 100 pi) that never changes a printed digit or a pixel, which the tests check.
struct X87Trig {
  static SineCosine Of(Extended angle) {
    Extended sine, cosine;
    __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(angle));
    return {sine, cosine};
  }
};
using Trig = X87Trig;
#else
using Trig = LibraryTrig;
#endif

}  // namespace fourier
