// A step of a rounded running sum, s <- Store(s + t r), on doubles: one sum, or several in the
// lanes of a vector register, the same IEEE operations and the same check lane by lane, so each
// lane gives the scalar step's bits and the same doubt.
//
// The vectors are the compilers' own (GCC and Clang vector extensions): two lanes map to SSE2,
// NEON and WebAssembly SIMD, or to scalar code where there is none; four and eight lanes, on
// x86-64 only, are compiled for AVX2 and AVX-512 in the functions below that name them, and are
// called only where the processor has them. Nothing is contracted into a fused multiply-add (the
// build compiles with -ffp-contract=off), so a product is rounded before it is added, as in the
// scalar step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/real.hpp"
#include "analysis/sine_cosine.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace fourier::lanes {

// Real::StoreNearby lane by lane: Store's rounding of `nearby` into `stored`, the sign of
// `doubtful` set in a lane that cannot vouch (nearby within 5 places of a halfway point, or a
// rounding outside the storage range), whose result is nobody's to use. D is a double or a vector
// of them, I the signed 64-bit integers of the same width, U the unsigned ones.
//
// The tests are StoreNearby's, each written as the sign of a difference (every quantity compared
// is below 2^13, so none overflows): integer arithmetic alone, which every vector unit does lane
// by lane, where a comparison's mask would leave some (AVX-512's) for scalar code. The exponents
// come by logical shifts, which SSE2 and AVX2 have for 64 bits (and not arithmetic ones). (The
// results by reference: a vector returned by value from a function of another instruction set
// would change the calling convention; and the builtin bit cast itself, not BitCast, for the
// same reason.)
template <typename I, typename U, typename D>
[[gnu::always_inline]] inline void ExponentsOf(const D& x, I& exponents) {
  exponents = __builtin_bit_cast(I, __builtin_bit_cast(U, x) >> 52) & 0x7FF;
}

template <typename D, typename I, typename U>
[[gnu::always_inline]] inline void StoreNearby(const D& nearby, D& stored, I& doubtful) {
  constexpr std::int64_t kCell = (std::int64_t{1} << 13) - 1, kHalf = std::int64_t{1} << 12;
  constexpr std::int64_t kLeast = 1023 + kRealMinExponent, kMost = 1023 + kRealMaxExponent;
  const I bits = __builtin_bit_cast(I, nearby);
  const I cell = bits & kCell;
  const I rounded = (bits + kHalf) & ~kCell;
  I exponent;
  ExponentsOf<I, U>(rounded, exponent);
  // Negative where kHalf - 5 <= cell <= kHalf + 5; where exponent < kLeast; where exponent >
  // kMost.
  doubtful |=
      ~((cell - (kHalf - 5)) | (kHalf + 5 - cell)) | (exponent - kLeast) | (kMost - exponent);
  stored = __builtin_bit_cast(D, rounded);
}

// A step of a coefficient's sum, s + t ratio rounded by Store, lane by lane, with the step's own
// doubt besides StoreNearby's: the term's exponent more than one above that of the sum nearby
// (see TermsAsDoubles in fast_series.cpp for the proof that the step is exact otherwise).
template <typename D, typename I, typename U>
[[gnu::always_inline]] inline void StepOfTerm(const D& s, const D& t, const D& ratio, D& stored,
                                              I& doubtful) {
  const D term = t * ratio;
  const D nearby = s + term;
  I nearby_exponent, term_exponent;
  ExponentsOf<I, U>(nearby, nearby_exponent);
  ExponentsOf<I, U>(term, term_exponent);
  // Negative where the term's exponent is above the sum's plus one.
  doubtful |= nearby_exponent + 1 - term_exponent;
  StoreNearby<D, I, U>(nearby, stored, doubtful);
}

// A step of a partial sum, (s + a cos) + b sin rounded by Store, lane by lane, with the step's
// own doubt besides StoreNearby's: an exponent of the products or of s + a cos more than one
// above that of the sum nearby (see AddPartialSumsInLanes in table_lanes.hpp for the proof that
// the step is exact otherwise).
template <typename D, typename I, typename U>
[[gnu::always_inline]] inline void StepOfProducts(const D& s, const D& cosine, const D& sine,
                                                  const D& a, const D& b, D& stored, I& doubtful) {
  const D cosine_product = a * cosine, sine_product = b * sine;
  const D first = s + cosine_product;
  const D nearby = first + sine_product;
  I nearby_exponent, cosine_exponent, first_exponent, sine_exponent;
  ExponentsOf<I, U>(nearby, nearby_exponent);
  ExponentsOf<I, U>(cosine_product, cosine_exponent);
  ExponentsOf<I, U>(first, first_exponent);
  ExponentsOf<I, U>(sine_product, sine_exponent);
  // Negative where one of the three exponents is above the sum's plus one.
  const I highest = nearby_exponent + 1;
  doubtful |= (highest - cosine_exponent) | (highest - first_exponent) | (highest - sine_exponent);
  StoreNearby<D, I, U>(nearby, stored, doubtful);
}

// One sum: the scalar step, the same expression on doubles.
[[gnu::always_inline]] inline double StepOfTerm(double s, double t, double ratio, bool& doubtful) {
  double stored = 0;
  std::int64_t doubt = 0;
  StepOfTerm<double, std::int64_t, std::uint64_t>(s, t, ratio, stored, doubt);
  doubtful |= doubt < 0;
  return stored;
}

// Two lanes: what every processor the program is built for has in some form.
using Double2 = double __attribute__((vector_size(2 * sizeof(double))));
using Mask2 = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));
using Bits2 = std::uint64_t __attribute__((vector_size(2 * sizeof(std::uint64_t))));

// Two sums at once: s[i] <- the step of t[i] into out[i], doubtful[i] negative where the lane
// cannot vouch and the result is nobody's to use. Pointers, never vectors, cross between
// functions (a vector passed by value between functions of different instruction sets would
// change the calling convention).
[[gnu::always_inline]] inline void StepOfTerms2(const double* s, const double* t, double ratio,
                                                double* out, std::int64_t* doubtful) {
  Double2 sums, terms;
  std::memcpy(&sums, s, sizeof sums);
  std::memcpy(&terms, t, sizeof terms);
  Mask2 doubt{};
  Double2 next;
  StepOfTerm<Double2, Mask2, Bits2>(sums, terms, Double2{ratio, ratio}, next, doubt);
  std::memcpy(out, &next, sizeof next);
  std::memcpy(doubtful, &doubt, sizeof doubt);
}

#if defined(__x86_64__)
using Double4 = double __attribute__((vector_size(4 * sizeof(double))));
using Mask4 = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
using Bits4 = std::uint64_t __attribute__((vector_size(4 * sizeof(std::uint64_t))));
using Double8 = double __attribute__((vector_size(8 * sizeof(double))));
using Mask8 = std::int64_t __attribute__((vector_size(8 * sizeof(std::int64_t))));
using Bits8 = std::uint64_t __attribute__((vector_size(8 * sizeof(std::uint64_t))));

// StepOfTerms2 on four lanes, where the processor has AVX2.
[[gnu::target("avx2")]] inline void StepOfTerms4Avx2(const double* s, const double* t, double ratio,
                                                     double* out, std::int64_t* doubtful) {
  Double4 sums, terms;
  std::memcpy(&sums, s, sizeof sums);
  std::memcpy(&terms, t, sizeof terms);
  Mask4 doubt{};
  Double4 next;
  StepOfTerm<Double4, Mask4, Bits4>(sums, terms, Double4{ratio, ratio, ratio, ratio}, next, doubt);
  std::memcpy(out, &next, sizeof next);
  std::memcpy(doubtful, &doubt, sizeof doubt);
}

// StepOfTerms2 on eight lanes, where the processor has AVX-512.
[[gnu::target("avx512f")]] inline void StepOfTerms8Avx512(const double* s, const double* t,
                                                          double ratio, double* out,
                                                          std::int64_t* doubtful) {
  Double8 sums, terms;
  std::memcpy(&sums, s, sizeof sums);
  std::memcpy(&terms, t, sizeof terms);
  Mask8 doubt{};
  const Double8 r = {ratio, ratio, ratio, ratio, ratio, ratio, ratio, ratio};
  Double8 next;
  StepOfTerm<Double8, Mask8, Bits8>(sums, terms, r, next, doubt);
  std::memcpy(out, &next, sizeof next);
  std::memcpy(doubtful, &doubt, sizeof doubt);
}
#endif

// A harmonic's two sums in the two lanes of one register, laid out as DoubleSineCosine is ({sine
// sum, cosine sum}), through the terms of `count` points' sines and cosines: each step the scalar
// step's bits lane by lane, and a lane that cannot vouch given to exact(lane, sum, t), which
// returns what Store gives. The sums are Reals' values as doubles.
template <typename Exact>
void StepsOfSineCosinePairs(const DoubleSineCosine* trig, std::size_t count, double ratio,
                            double& sine_sum, double& cosine_sum, const Exact& exact) {
  static_assert(sizeof(DoubleSineCosine) == sizeof(Double2));
  Double2 sums = {sine_sum, cosine_sum};
  const Double2 r = {ratio, ratio};
  for (std::size_t p = 0; p < count; ++p) {
    Double2 t;
    std::memcpy(&t, &trig[p], sizeof t);
    Mask2 doubtful{};
    Double2 next;
    StepOfTerm<Double2, Mask2, Bits2>(sums, t, r, next, doubtful);
    if ((doubtful[0] | doubtful[1]) < 0) [[unlikely]] {
      for (int lane = 0; lane < 2; ++lane) {
        if (doubtful[lane] < 0) next[lane] = exact(sums[lane], t[lane]);
      }
    }
    sums = next;
  }
  sine_sum = sums[0];
  cosine_sum = sums[1];
}

// How many harmonics run side by side, their sums in lanes: one AVX-512 register's worth of
// each sum, two AVX2 registers', four of two lanes.
inline constexpr int kHarmonicsInLanes = 8;

// Whether any lane's sign is set: where the vector unit gathers the signs, one instruction.
inline bool AnySign(const Mask2& v) {
#if defined(__x86_64__)
  return _mm_movemask_pd(__builtin_bit_cast(__m128d, v)) != 0;
#else
  return (v[0] | v[1]) < 0;
#endif
}
#if defined(__x86_64__)
[[gnu::target("avx2")]] inline bool AnySign(const Mask4& v) {
  return _mm256_movemask_pd(__builtin_bit_cast(__m256d, v)) != 0;
}
[[gnu::target("avx512f,avx512dq")]] inline bool AnySign(const Mask8& v) {
  return _mm512_movepi64_mask(__builtin_bit_cast(__m512i, v)) != 0;
}
#endif

// The sines and the cosines of W consecutive {sin, cos} pairs, each in a vector of W lanes.
[[gnu::always_inline]] inline void SplitPairs(const DoubleSineCosine* trig, Double2& sines,
                                              Double2& cosines) {
  Double2 first, second;
  std::memcpy(&first, &trig[0], sizeof first);
  std::memcpy(&second, &trig[1], sizeof second);
  sines = __builtin_shufflevector(first, second, 0, 2);
  cosines = __builtin_shufflevector(first, second, 1, 3);
}
#if defined(__x86_64__)
[[gnu::always_inline]] inline void SplitPairs(const DoubleSineCosine* trig, Double4& sines,
                                              Double4& cosines) {
  Double4 first, second;
  std::memcpy(&first, &trig[0], sizeof first);
  std::memcpy(&second, &trig[2], sizeof second);
  sines = __builtin_shufflevector(first, second, 0, 2, 4, 6);
  cosines = __builtin_shufflevector(first, second, 1, 3, 5, 7);
}
[[gnu::always_inline]] inline void SplitPairs(const DoubleSineCosine* trig, Double8& sines,
                                              Double8& cosines) {
  Double8 first, second;
  std::memcpy(&first, &trig[0], sizeof first);
  std::memcpy(&second, &trig[4], sizeof second);
  sines = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
  cosines = __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15);
}
#endif

// Both sums of kHarmonicsInLanes harmonics through `points` points, in registers of W lanes:
// trig[p * kHarmonicsInLanes + h] is harmonic h's at point p, sine_sums[h] and cosine_sums[h]
// its sums (Reals' values as doubles). Each step is the scalar step's bits lane by lane; a lane
// that cannot vouch takes exact(sum, t), which returns what Store gives, for that step.
template <typename D, typename I, typename U, int W, typename Exact>
[[gnu::always_inline]] inline void StepsOfHarmonicsOfWidth(const DoubleSineCosine* trig,
                                                           std::size_t points, double ratio,
                                                           double* sine_sums, double* cosine_sums,
                                                           const Exact& exact) {
  constexpr int kRegisters = kHarmonicsInLanes / W;
  D sine[kRegisters], cosine[kRegisters];
  for (int g = 0; g < kRegisters; ++g) {
    std::memcpy(&sine[g], &sine_sums[g * W], sizeof(D));
    std::memcpy(&cosine[g], &cosine_sums[g * W], sizeof(D));
  }
  const D r = D{} + ratio;
  for (std::size_t p = 0; p < points; ++p) {
    for (int g = 0; g < kRegisters; ++g) {
      D s, c, next_sine, next_cosine;
      SplitPairs(&trig[p * kHarmonicsInLanes + g * W], s, c);
      I sine_doubt{}, cosine_doubt{};
      StepOfTerm<D, I, U>(sine[g], s, r, next_sine, sine_doubt);
      StepOfTerm<D, I, U>(cosine[g], c, r, next_cosine, cosine_doubt);
      if (AnySign(sine_doubt | cosine_doubt)) [[unlikely]] {
        for (int lane = 0; lane < W; ++lane) {
          if (sine_doubt[lane] < 0) next_sine[lane] = exact(sine[g][lane], s[lane]);
          if (cosine_doubt[lane] < 0) next_cosine[lane] = exact(cosine[g][lane], c[lane]);
        }
      }
      sine[g] = next_sine;
      cosine[g] = next_cosine;
    }
  }
  for (int g = 0; g < kRegisters; ++g) {
    std::memcpy(&sine_sums[g * W], &sine[g], sizeof(D));
    std::memcpy(&cosine_sums[g * W], &cosine[g], sizeof(D));
  }
}

template <typename Exact>
void StepsOfHarmonics2(const DoubleSineCosine* trig, std::size_t points, double ratio,
                       double* sine_sums, double* cosine_sums, const Exact& exact) {
  StepsOfHarmonicsOfWidth<Double2, Mask2, Bits2, 2>(trig, points, ratio, sine_sums, cosine_sums,
                                                    exact);
}
#if defined(__x86_64__)
template <typename Exact>
[[gnu::target("avx2")]] void StepsOfHarmonics4(const DoubleSineCosine* trig, std::size_t points,
                                               double ratio, double* sine_sums, double* cosine_sums,
                                               const Exact& exact) {
  StepsOfHarmonicsOfWidth<Double4, Mask4, Bits4, 4>(trig, points, ratio, sine_sums, cosine_sums,
                                                    exact);
}
template <typename Exact>
[[gnu::target("avx512f,avx512dq")]] void StepsOfHarmonics8(const DoubleSineCosine* trig,
                                                           std::size_t points, double ratio,
                                                           double* sine_sums, double* cosine_sums,
                                                           const Exact& exact) {
  StepsOfHarmonicsOfWidth<Double8, Mask8, Bits8, 8>(trig, points, ratio, sine_sums, cosine_sums,
                                                    exact);
}
#endif

// The widest lanes this processor has for the sums (8, 4 or 2), from the features found once
// (sine_cosine.hpp).
inline int Width() {
#if defined(__x86_64__)
  if (detail::ProcessorHasAvx512() && detail::ProcessorHasAvx512Dq()) return 8;
  return detail::ProcessorHasAvx2() ? 4 : 2;
#else
  return 2;
#endif
}

// StepsOfHarmonicsOfWidth in lanes of `width` (8 and 4 only where the processor has them).
template <typename Exact>
void StepsOfHarmonics(int width, const DoubleSineCosine* trig, std::size_t points, double ratio,
                      double* sine_sums, double* cosine_sums, const Exact& exact) {
#if defined(__x86_64__)
  if (width == 8) return StepsOfHarmonics8(trig, points, ratio, sine_sums, cosine_sums, exact);
  if (width == 4) return StepsOfHarmonics4(trig, points, ratio, sine_sums, cosine_sums, exact);
#endif
  static_cast<void>(width);
  StepsOfHarmonics2(trig, points, ratio, sine_sums, cosine_sums, exact);
}

}  // namespace fourier::lanes
