// Sine and cosine in double precision on the basic IEEE operations alone, so that every
// processor and C library gives the same bits.
//
// The argument is reduced by the nearest multiple of pi/2, taken in three pieces of 33 bits with
// a tail each (n * piece is exact for n below 2^20), to a double-double r + t with |r| <= pi/4,
// and the two kernels are polynomials of degree 13 and 14 on it. The error is below one unit in
// the last place for |x| < 2^20 pi/2, which holds every angle the program forms (|x| <= 100 pi
// and a little); beyond that the product n * pi/2 would no longer be exact, and there
// the C library's sin and cos answer (about as accurate, but their last bit may depend on the
// library). Every step is a single addition, subtraction or multiplication of doubles, rounded to
// nearest: nothing may be fused or contracted (the build compiles with -ffp-contract=off) or
// evaluated wider.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/bit_cast.hpp"

// The C library's account of the processor (glibc 2.33 on); its header is written for C, which
// g++ reads and clang's C++ does not (_Bool).
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define FOURIER_FEATURES_OF_THE_C_LIBRARY 1
#else
#define FOURIER_FEATURES_OF_THE_C_LIBRARY 0
#endif

namespace fourier {

struct DoubleSineCosine {
  double sin;
  double cos;
};

namespace detail {

// The polynomials: sin(r) = r + r^3 (S1 + r^2 S2 + ... + r^10 S6) and
// cos(r) = 1 - r^2/2 + r^4 (C1 + r^2 C2 + ... + r^10 C6), minimax on [-pi/4, pi/4].
inline constexpr double kS1 = -1.66666666666666324348e-01;
inline constexpr double kS2 = 8.33333333332248946124e-03;
inline constexpr double kS3 = -1.98412698298579493134e-04;
inline constexpr double kS4 = 2.75573137070700676789e-06;
inline constexpr double kS5 = -2.50507602534068634195e-08;
inline constexpr double kS6 = 1.58969099521155010221e-10;
inline constexpr double kC1 = 4.16666666666666019037e-02;
inline constexpr double kC2 = -1.38888888888741095749e-03;
inline constexpr double kC3 = 2.48015872894767294178e-05;
inline constexpr double kC4 = -2.75573143513906633035e-07;
inline constexpr double kC5 = 2.08757232129817482790e-09;
inline constexpr double kC6 = -1.13596475577881948265e-11;

// 2/pi, and pi/2 as three pieces of 33 bits with the rounded rest after each.
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
inline constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
inline constexpr double kPiOver2Rest1 = 0x1.0b4611a626331p-34;
inline constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
inline constexpr double kPiOver2Rest2 = 0x1.3198a2e037073p-69;
inline constexpr double kPiOver2Part3 = 0x1.3198a2ep-69;
inline constexpr double kPiOver2Rest3 = 0x1.b839a252049c1p-104;
inline constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
inline constexpr double kReductionLimit = 0x1p20 * 0x1.921fb54442d18p0;

inline int BiasedExponent(double x) {
  return static_cast<int>((BitCast<std::uint64_t>(x) >> 52) & 0x7FF);
}

// sin(r + t) for |r| <= pi/4 and |t| below half an ulp of r into `sine`; for a double, or lane by
// lane the same operations on a vector of them. (By reference: a vector of four passed by value
// between functions of different instruction sets would change the calling convention.)
template <typename D>
inline void SinKernel(const D& r, const D& t, D& sine) {
  const D z = r * r;
  const D v = z * r;
  const D p = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
  sine = r - ((z * (0.5 * t - v * p) - t) - v * kS1);
}

// cos(r + t) for |r| <= pi/4 and |t| below half an ulp of r into `cosine`; for a double or a
// vector of them.
template <typename D>
inline void CosKernel(const D& r, const D& t, D& cosine) {
  const D z = r * r;
  const D w = z * z;
  const D p = z * (kC1 + z * (kC2 + z * kC3)) + w * w * (kC4 + z * (kC5 + z * kC6));
  const D half_z = 0.5 * z;
  const D one_less = 1.0 - half_z;
  cosine = one_less + (((1.0 - one_less) - half_z) + (z * p - r * t));
}

struct Reduced {
  int quadrant;  // x = quadrant * pi/2 + r + t, modulo 2 pi
  double r, t;
};

inline Reduced Reduce(double x) {
  if (!(x > -kPiOver4 && x < kPiOver4)) {
    // The nearest integer to x 2/pi: adding and taking off 1.5 * 2^52 rounds to an integer.
    constexpr double kRounder = 0x1.8p52;
    const double n = (x * kTwoOverPi + kRounder) - kRounder;
    double high = x - n * kPiOver2Part1;  // exact while |n| < 2^20
    double rest = n * kPiOver2Rest1;
    double r = high - rest;
    // Where x lies close to a multiple of pi/2 the difference cancels; take the next pieces.
    const int exponent = BiasedExponent(x);
    if (exponent - BiasedExponent(r) > 16) {
      const double before = high;
      const double piece = n * kPiOver2Part2;
      high = before - piece;
      rest = n * kPiOver2Rest2 - ((before - high) - piece);
      r = high - rest;
      if (exponent - BiasedExponent(r) > 49) {
        const double again = high;
        const double last = n * kPiOver2Part3;
        high = again - last;
        rest = n * kPiOver2Rest3 - ((again - high) - last);
        r = high - rest;
      }
    }
    const double t = (high - r) - rest;
    const auto quadrant = static_cast<long long>(n);
    return {static_cast<int>(quadrant & 3), r, t};
  }
  return {0, x, 0.0};
}

}  // namespace detail

// sin x and cos x, the same bits on every processor; NaN for infinite or NaN x.
inline DoubleSineCosine SineCosineOf(double x) {
  if (detail::BiasedExponent(x) == 0x7FF) return {x - x, x - x};
  if (!(x > -detail::kReductionLimit && x < detail::kReductionLimit)) {
    return {std::sin(x), std::cos(x)};
  }
  const detail::Reduced reduced = detail::Reduce(x);
  double s = 0, c = 0;
  detail::SinKernel(reduced.r, reduced.t, s);
  detail::CosKernel(reduced.r, reduced.t, c);
  switch (reduced.quadrant) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

namespace detail {

// Two doubles, and two 64-bit integers (the lanes' comparisons and quadrants): one SSE2 register
// each on x86-64, the width every x86-64 has.
using Double2 = double __attribute__((vector_size(2 * sizeof(double))));
using Int2 = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));

inline Int2 BiasedExponents(Double2 x) {
  return (BitCast<Int2>(x) >> 52) & 0x7FF;
}

// SineCosineOf of x[0] and x[1] into out[0] and out[1]: the first piece of the reduction and the
// kernels on both lanes together (the same operations in the same order; below pi/4 the
// reduction by n = 0 changes nothing), and the scalar function for a lane beyond the reduction's
// range or close to a multiple of pi/2, where it takes more pieces.
inline void SineCosineOfTwo(const double* x, DoubleSineCosine* out) {
  const Double2 v = {x[0], x[1]};
  constexpr double kRounder = 0x1.8p52;
  const Double2 n = (v * kTwoOverPi + kRounder) - kRounder;
  const Double2 high = v - n * kPiOver2Part1;
  const Double2 rest = n * kPiOver2Rest1;
  const Double2 r = high - rest;
  const Double2 t = (high - r) - rest;
  const Int2 own = (v > -kReductionLimit) & (v < kReductionLimit) &
                   (BiasedExponents(v) - BiasedExponents(r) <= 16);
  // n is a whole number, but the lanes left to the scalar function may hold none that fits.
  const Int2 quadrant = __builtin_convertvector(own != 0 ? n : Double2{}, Int2) & 3;
  Double2 s, c;
  SinKernel(r, t, s);
  CosKernel(r, t, c);
  const Double2 sine = quadrant == 0 ? s : quadrant == 1 ? c : quadrant == 2 ? -s : -c;
  const Double2 cosine = quadrant == 0 ? c : quadrant == 1 ? -s : quadrant == 2 ? -c : s;
  for (int lane = 0; lane < 2; ++lane) {
    out[lane] = own[lane] != 0 ? DoubleSineCosine{sine[lane], cosine[lane]} : SineCosineOf(x[lane]);
  }
}

// SineCosineOf of four arguments, two at a time.
inline void SineCosineOf4ByTwos(const double* x, DoubleSineCosine* out) {
  SineCosineOfTwo(&x[0], &out[0]);
  SineCosineOfTwo(&x[2], &out[2]);
}

#if defined(__x86_64__)
// Four doubles and four 64-bit integers: one AVX2 register each. Only the function compiled for
// AVX2 below holds them, and none crosses a function boundary by value.
using Double4 = double __attribute__((vector_size(4 * sizeof(double))));
using Int4 = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));

// x[0] to x[3] into a vector by four loads of one double. The arguments have most often just been
// stored one by one (from the x87 registers), and a single load of all four could not take them
// from the stores on their way: it would wait until they reached the cache.
__attribute__((target("avx2"))) inline Double4 LoadOneByOne(const double* x) {
  double a = x[0], b = x[1], c = x[2], d = x[3];
  __asm__("" : "+x"(a), "+x"(b), "+x"(c), "+x"(d));  // keeps the compiler from merging the loads
  return Double4{a, b, c, d};
}

// SineCosineOfTwo on four lanes at once: the same operations lane by lane (AVX2 has no fused
// multiply-add, and nothing is contracted), and the scalar function for the same lanes. Only
// where the processor has AVX2.
__attribute__((target("avx2"))) inline void SineCosineOf4Avx2(const double* x,
                                                              DoubleSineCosine* out) {
  const Double4 v = LoadOneByOne(x);
  constexpr double kRounder = 0x1.8p52;
  const Double4 rounded = v * kTwoOverPi + kRounder;
  const Double4 n = rounded - kRounder;
  const Double4 high = v - n * kPiOver2Part1;
  const Double4 rest = n * kPiOver2Rest1;
  const Double4 r = high - rest;
  const Double4 t = (high - r) - rest;
  const Int4 exponent_drop =
      ((__builtin_bit_cast(Int4, v) >> 52) & 0x7FF) - ((__builtin_bit_cast(Int4, r) >> 52) & 0x7FF);
  const Int4 own = (v > -kReductionLimit) & (v < kReductionLimit) & (exponent_drop <= 16);
  // In a lane of its own n = rounded - 1.5 * 2^52 is whole and below 2^51 in magnitude, so the
  // last bits of `rounded` are those of n: the quadrant without a conversion (AVX2 has none from
  // double to 64-bit integer).
  const Int4 quadrant = __builtin_bit_cast(Int4, rounded) & 3;
  Double4 s, c;
  SinKernel(r, t, s);
  CosKernel(r, t, c);
  const Double4 sine = quadrant == 0 ? s : quadrant == 1 ? c : quadrant == 2 ? -s : -c;
  const Double4 cosine = quadrant == 0 ? c : quadrant == 1 ? -s : quadrant == 2 ? -c : s;
  for (int lane = 0; lane < 4; ++lane) out[lane] = {sine[lane], cosine[lane]};
  for (int lane = 0; lane < 4; ++lane) {
    if (own[lane] == 0) out[lane] = SineCosineOf(x[lane]);
  }
}

// Whether this processor (and its operating system) runs AVX2: asked once. The C library found
// the processor's features as the program started, and tells them without asking it again; only
// elsewhere is the processor asked (libgcc's detection, whose every question costs microseconds
// in a virtual machine).
inline bool ProcessorHasAvx2() {
  static const bool has = [] {
#if FOURIER_FEATURES_OF_THE_C_LIBRARY
    return CPU_FEATURE_ACTIVE(AVX2);
#else
    __builtin_cpu_init();  // in case the first call comes before the static constructors ran
    return __builtin_cpu_supports("avx2") != 0;
#endif
  }();
  return has;
}

// Eight doubles and eight 64-bit integers: one AVX-512 register each, held only by the function
// compiled for AVX-512 below.
using Double8 = double __attribute__((vector_size(8 * sizeof(double))));
using Int8 = std::int64_t __attribute__((vector_size(8 * sizeof(std::int64_t))));

// SineCosineOf4Avx2 on eight lanes at once, x[0] to x[7] into out[0] to out[7]: the same
// operations lane by lane (nothing is contracted into a fused multiply-add, which AVX-512 has),
// and the scalar function for the same lanes. The arguments are loaded at once: they are to have
// been stored a while before (a block's angles all come first). Only where the processor has
// AVX-512.
__attribute__((target("avx512f"))) inline void SineCosineOf8Avx512(const double* x,
                                                                   DoubleSineCosine* out) {
  Double8 v;
  std::memcpy(&v, x, sizeof v);
  constexpr double kRounder = 0x1.8p52;
  const Double8 rounded = v * kTwoOverPi + kRounder;
  const Double8 n = rounded - kRounder;
  const Double8 high = v - n * kPiOver2Part1;
  const Double8 rest = n * kPiOver2Rest1;
  const Double8 r = high - rest;
  const Double8 t = (high - r) - rest;
  const Int8 exponent_drop =
      ((__builtin_bit_cast(Int8, v) >> 52) & 0x7FF) - ((__builtin_bit_cast(Int8, r) >> 52) & 0x7FF);
  const Int8 own = (v > -kReductionLimit) & (v < kReductionLimit) & (exponent_drop <= 16);
  const Int8 quadrant = __builtin_bit_cast(Int8, rounded) & 3;  // as in SineCosineOf4Avx2
  Double8 s, c;
  SinKernel(r, t, s);
  CosKernel(r, t, c);
  const Double8 sine = quadrant == 0 ? s : quadrant == 1 ? c : quadrant == 2 ? -s : -c;
  const Double8 cosine = quadrant == 0 ? c : quadrant == 1 ? -s : quadrant == 2 ? -c : s;
  // Lane by lane {sin, cos}, as DoubleSineCosine lays them out.
  const Double8 first = __builtin_shufflevector(sine, cosine, 0, 8, 1, 9, 2, 10, 3, 11);
  const Double8 second = __builtin_shufflevector(sine, cosine, 4, 12, 5, 13, 6, 14, 7, 15);
  static_assert(sizeof(DoubleSineCosine) == 2 * sizeof(double));
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + 4, &second, sizeof second);
  for (int lane = 0; lane < 8; ++lane) {
    if (own[lane] == 0) out[lane] = SineCosineOf(x[lane]);
  }
}

// SineCosineOf of x[0] ... x[count - 1], eight at a time and the rest one by one.
__attribute__((target("avx512f"))) inline void SineCosineOfManyAvx512(const double* x,
                                                                      std::size_t count,
                                                                      DoubleSineCosine* out) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) SineCosineOf8Avx512(&x[i], &out[i]);
  for (; i < count; ++i) out[i] = SineCosineOf(x[i]);
}

// The same four at a time.
__attribute__((target("avx2"))) inline void SineCosineOfManyAvx2(const double* x, std::size_t count,
                                                                 DoubleSineCosine* out) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) SineCosineOf4Avx2(&x[i], &out[i]);
  for (; i < count; ++i) out[i] = SineCosineOf(x[i]);
}

// Whether this processor (and its operating system) runs AVX-512 (its foundation, all that the
// eight lanes use): asked once.
inline bool ProcessorHasAvx512() {
  static const bool has = [] {
#if FOURIER_FEATURES_OF_THE_C_LIBRARY
    return CPU_FEATURE_ACTIVE(AVX512F);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
#endif
  }();
  return has;
}

// Whether this processor (and its operating system) runs AVX-512's 64-bit integer conversions and
// masks (DQ), and fused multiply-add: what the lanes of the angles and sums take besides (see
// analysis/lanes.hpp). Asked once each, as above.
inline bool ProcessorHasAvx512Dq() {
  static const bool has = [] {
#if FOURIER_FEATURES_OF_THE_C_LIBRARY
    return CPU_FEATURE_ACTIVE(AVX512DQ);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512dq") != 0;
#endif
  }();
  return has;
}
inline bool ProcessorHasFma() {
  static const bool has = [] {
#if FOURIER_FEATURES_OF_THE_C_LIBRARY
    return CPU_FEATURE_ACTIVE(FMA);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
#endif
  }();
  return has;
}
#endif

// The same two at a time.
inline void SineCosineOfManyByTwos(const double* x, std::size_t count, DoubleSineCosine* out) {
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) SineCosineOfTwo(&x[i], &out[i]);
  for (; i < count; ++i) out[i] = SineCosineOf(x[i]);
}

}  // namespace detail

// SineCosineOf of x[0] ... x[count - 1] into out[0] ... out[count - 1], lane by lane the same
// bits: eight at a time where the processor has AVX-512, four where it has AVX2, else two.
inline void SineCosineOfMany(const double* x, std::size_t count, DoubleSineCosine* out) {
#if defined(__x86_64__)
  if (detail::ProcessorHasAvx512()) {
    detail::SineCosineOfManyAvx512(x, count, out);
    return;
  }
  if (detail::ProcessorHasAvx2()) {
    detail::SineCosineOfManyAvx2(x, count, out);
    return;
  }
#endif
  detail::SineCosineOfManyByTwos(x, count, out);
}

}  // namespace fourier
