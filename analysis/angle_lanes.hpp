// The angle (K x) / L rounded to double, for the points x of a grid counted in units, on doubles
// alone where a proof vouches for the x87's bits (and the emulation's, which are the same): one
// angle (AnglesAsDoubles), or several in the lanes of a vector register, the same values lane by
// lane.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/bit_cast.hpp"
#include "analysis/fast_series_common.hpp"
#include "analysis/lanes.hpp"
#include "analysis/real.hpp"
#include "analysis/series.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace fourier::kernel {

// A double split into two halves of at most 26 significant bits each (Veltkamp's split), whose
// products with another's halves are exact.
struct Halves {
  double high, low;
};
inline Halves HalvesOf(double x) {
  const double scaled = x * 0x1.0000002p27;  // 2^27 + 1
  const double high = scaled - (scaled - x);
  return {high, x - high};
}

// The rounding error of p = a * b, from the halves of a and b (Dekker's exact product).
inline double ProductError(double p, const Halves& a, const Halves& b) {
  return ((a.high * b.high - p) + a.high * b.low + a.low * b.high) + a.low * b.low;
}

// The emulation's angle (K x) / L, the double of the extended quotient of the extended product,
// on doubles alone: K x as a double-double p1 + t (Dekker's exact product of K's and x's leading
// doubles, and the small cross products), its quotient by L as q1 + q2 (q1 from L's reciprocal,
// its remainder exact by Dekker's product), and q1 + q2 rounded. Errors, relative to the exact
// quotient Q = K x / L: p1 + t lies within 2^-102 of K x (each of the small products and sums
// is rounded once, at most 2^-104 each, and K's and x's small parts' product, at most 2^-106, is
// left out), q1 + q2 within 2^-102 of (p1 + t) / L (the remainder is at most 2^-51 of K x and
// rounded twice, and q2 is within 2^-52 of it over L); the extended product's rounding to 64 bits
// moves the quotient by at most 2^-64, and the extended quotient's rounding by at most 2^-64
// more. So the extended quotient A lies within 2^-62.99 |Q| of q1 + q2 = s + w (s the double
// nearest, w the rest, exact), less than 2^-9.9 places of s. When |w| is below half a place by
// more than 2^-9 places, and s is not a power of two (the place below it is half as large), A
// lies strictly between the same halfway points as q1 + q2, and its double is s. Anything else
// (zeros, values not normal, w close to half a place) is left to the extended operations.
class AnglesAsDoubles {
 public:
  // K as its double and the rest (exact: 11 bits at most).
  struct Parts {
    double high = 0, rest = 0;
  };
  static Parts PartsOf(Extended k) {
    const auto high = static_cast<double>(k);
    return {high, static_cast<double>(k - Extended(high))};
  }

  // For K and L normal, and far from the limits (else not usable, and nothing to use); L is a
  // Real's value, exact as a double.
  AnglesAsDoubles(Parts k, double l) : k_(k.high), k_rest_(k.rest), l_(l) {
    reciprocal_ = 1 / l_;
    k_halves_ = HalvesOf(k_);
    l_halves_ = HalvesOf(l_);
    const auto normal = [](double d) {
      const std::uint64_t e = ExponentBits(d);
      return e > 200 && e < 1800;  // far from the limits: the halves and products stay normal
    };
    usable_ = normal(k_) && normal(l_) && normal(reciprocal_);
  }
  bool usable() const { return usable_; }

  // K, its rest, L and L's reciprocal, as the lanes take them.
  struct Doubles {
    double k, k_rest, l, reciprocal;
  };
  Doubles doubles() const { return {k_, k_rest_, l_, reciprocal_}; }

  // The double of (K x) / L for x = x_high + x_low (x_low at most half a place of x_high);
  // `doubtful` set where it cannot vouch, leaving a result nobody is to use.
  [[gnu::always_inline]] double Of(double x_high, double x_low, bool& doubtful) const {
    const double p1 = k_ * x_high;
    const double t =
        ProductError(p1, k_halves_, HalvesOf(x_high)) + (k_ * x_low + k_rest_ * x_high);
    const double q1 = p1 * reciprocal_;
    const double m = q1 * l_;
    const double r = ((p1 - m) - ProductError(m, HalvesOf(q1), l_halves_)) + t;
    const double q2 = r * reciprocal_;
    const double s = q1 + q2;
    const double w = (q1 - s) + q2;
    const auto bits = BitCast<std::uint64_t>(s);
    const std::uint64_t exponent = ExponentBits(s);
    // Half a place less 2^-9 places: 255 * 2^(e - 61), with e's biased exponent from 62 on.
    const double margin = BitCast<double>((exponent - 61) << 52) * 255;
    const double rest = std::fabs(w);
    doubtful |= (exponent < 200) | (exponent > 1800) |
                ((bits & ((std::uint64_t{1} << 52) - 1)) == 0) | !(rest < margin);
    return s;
  }

 private:
  double k_ = 0, k_rest_ = 0, l_ = 0, reciprocal_ = 0;
  Halves k_halves_{}, l_halves_{};
  bool usable_ = false;
};

// j pi as AnglesAsDoubles takes it, for j = 0 ... kMaxOrder: found once.
inline const std::array<AnglesAsDoubles::Parts, kMaxOrder + 1>& MultiplesOfPi() {
  static const auto multiples = [] {
    std::array<AnglesAsDoubles::Parts, kMaxOrder + 1> parts{};
    for (int j = 0; j <= kMaxOrder; ++j) parts[j] = AnglesAsDoubles::PartsOf(j * kPi);
    return parts;
  }();
  return multiples;
}

namespace angle_lanes {

// a b - p exactly (p = a b rounded, the products and halves normal), lane by lane: Dekker's
// product of the halves.
struct BySplit {
  template <typename D>
  [[gnu::always_inline]] void operator()(const D& a, const D& b, const D& p, D& error) const {
    const D a_scaled = a * 0x1.0000002p27, b_scaled = b * 0x1.0000002p27;  // 2^27 + 1
    const D a_high = a_scaled - (a_scaled - a), b_high = b_scaled - (b_scaled - b);
    const D a_low = a - a_high, b_low = b - b_high;
    error = ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
  }
};

// AnglesAsDoubles::Of lane by lane, for x = x_high + x_low lane by lane (x_low at most half a
// place of x_high): the same operations, but for a b - p,
// which error() finds exactly (by Dekker's product, or by one fused multiply-add), so every value
// is the scalar one. The sign of `doubt` is set in a lane the check cannot vouch for.
template <typename D, typename I, typename U, typename Error>
[[gnu::always_inline]] inline void AnglesOfDoubles(const AnglesAsDoubles::Doubles& in,
                                                   const D& x_high, const D& x_low, D& angle,
                                                   I& doubt, const Error& error) {
  const D k = D{} + in.k, l = D{} + in.l;
  const D p1 = k * x_high;
  D p1_error;
  error(k, x_high, p1, p1_error);
  const D t = p1_error + (k * x_low + in.k_rest * x_high);
  const D q1 = p1 * in.reciprocal;
  const D m = q1 * l;
  D m_error;
  error(q1, l, m, m_error);
  const D r = ((p1 - m) - m_error) + t;
  const D q2 = r * in.reciprocal;
  const D s = q1 + q2;
  const D w = (q1 - s) + q2;
  // The builtin itself, not BitCast, as in lanes.hpp.
  const I bits = __builtin_bit_cast(I, s);
  const I exponent = __builtin_bit_cast(I, __builtin_bit_cast(U, s) >> 52) & 0x7FF;  // logical
  const D margin = __builtin_bit_cast(D, (exponent - 61) << 52) * 255;
  const I rest = __builtin_bit_cast(I, w) & INT64_MAX;  // |w|'s bits, ordered as |w| is
  // Negative where the exponent is below 200 or above 1800, where s is a power of two, where |w|
  // is not below the margin (neither is negative, so their bits compare as they do, and a NaN's
  // lie above any margin's): Of's tests, as signs of differences that cannot overflow.
  doubt |= (exponent - 200) | (1800 - exponent) | ((bits & ((std::int64_t{1} << 52) - 1)) - 1) |
           (__builtin_bit_cast(I, margin) - rest - 1);
  angle = s;
}

// The same for x the lanes of `units` (integers below 2^62 in magnitude), x_high their double and
// x_low the rest.
template <typename D, typename I, typename U, typename Error>
[[gnu::always_inline]] inline void AnglesOfUnits(const AnglesAsDoubles::Doubles& in, const I& units,
                                                 D& angle, I& doubt, const Error& error) {
  const D x_high = __builtin_convertvector(units, D);
  const D x_low = __builtin_convertvector(units - __builtin_convertvector(x_high, I), D);
  AnglesOfDoubles<D, I, U>(in, x_high, x_low, angle, doubt, error);
}

// The angles of the points first + i step, i = 0 ... count - 1 (count a multiple of the width),
// into angles[i], the sign of doubt[i] set where the check cannot vouch; whether any is.
template <typename D, typename I, typename U, int kWidth, typename Error>
[[gnu::always_inline]] inline bool AnglesOfWidth(const AnglesAsDoubles::Doubles& in,
                                                 std::int64_t first, std::int64_t step,
                                                 std::size_t count, double* angles,
                                                 std::int64_t* doubt, const Error& error) {
  I units;
  for (int lane = 0; lane < kWidth; ++lane) units[lane] = first + lane * step;
  I any{};
  for (std::size_t i = 0; i < count; i += kWidth, units += kWidth * step) {
    D angle;
    I lanes_doubt{};
    AnglesOfUnits<D, I, U>(in, units, angle, lanes_doubt, error);
    std::memcpy(&angles[i], &angle, sizeof angle);
    std::memcpy(&doubt[i], &lanes_doubt, sizeof lanes_doubt);
    any |= lanes_doubt;
  }
  std::int64_t all = 0;
  for (int lane = 0; lane < kWidth; ++lane) all |= any[lane];
  return all < 0;
}

inline bool AnglesOfTwo(const AnglesAsDoubles::Doubles& in, std::int64_t first, std::int64_t step,
                        std::size_t count, double* angles, std::int64_t* doubt) {
  return AnglesOfWidth<lanes::Double2, lanes::Mask2, lanes::Bits2, 2>(in, first, step, count,
                                                                      angles, doubt, BySplit{});
}

#if defined(__x86_64__)
// a b - p by one fused multiply-add: exact, as the split product is.
struct Fused4 {
  [[gnu::target("avx2,fma")]] void operator()(const lanes::Double4& a, const lanes::Double4& b,
                                              const lanes::Double4& p,
                                              lanes::Double4& error) const {
    error = _mm256_fmsub_pd(a, b, p);
  }
};
struct Fused8 {
  [[gnu::target("avx512f,avx512dq,fma")]] void operator()(const lanes::Double8& a,
                                                          const lanes::Double8& b,
                                                          const lanes::Double8& p,
                                                          lanes::Double8& error) const {
    error = _mm512_fmsub_pd(a, b, p);
  }
};

[[gnu::target("avx2,fma")]] inline bool AnglesOfFour(const AnglesAsDoubles::Doubles& in,
                                                     std::int64_t first, std::int64_t step,
                                                     std::size_t count, double* angles,
                                                     std::int64_t* doubt) {
  return AnglesOfWidth<lanes::Double4, lanes::Mask4, lanes::Bits4, 4>(in, first, step, count,
                                                                      angles, doubt, Fused4{});
}

[[gnu::target("avx512f,avx512dq,fma")]] inline bool AnglesOfEight(
    const AnglesAsDoubles::Doubles& in, std::int64_t first, std::int64_t step, std::size_t count,
    double* angles, std::int64_t* doubt) {
  return AnglesOfWidth<lanes::Double8, lanes::Mask8, lanes::Bits8, 8>(in, first, step, count,
                                                                      angles, doubt, Fused8{});
}
#endif

// The widest lanes this processor has for the angles (8, 4 or 2), from the features found once
// (sine_cosine.hpp).
inline int Width() {
#if defined(__x86_64__)
  if (!detail::ProcessorHasFma()) return 2;
  if (detail::ProcessorHasAvx512() && detail::ProcessorHasAvx512Dq()) return 8;
  return detail::ProcessorHasAvx2() ? 4 : 2;
#else
  return 2;
#endif
}

// The angles of `count` points in lanes of `width` (8 and 4 only where the processor has them),
// the rest by AnglesAsDoubles::Of, the sign of doubt[i] set where the check cannot vouch; whether
// any is.
inline bool AnglesOfPoints(const AnglesAsDoubles& by, int width, std::int64_t first,
                           std::int64_t step, std::size_t count, double* angles,
                           std::int64_t* doubt) {
  const AnglesAsDoubles::Doubles in = by.doubles();
  const std::size_t whole = count / static_cast<std::size_t>(width) * width;
  bool any = false;
#if defined(__x86_64__)
  if (width == 8) {
    any = AnglesOfEight(in, first, step, whole, angles, doubt);
  } else if (width == 4) {
    any = AnglesOfFour(in, first, step, whole, angles, doubt);
  } else
#endif
  {
    any = AnglesOfTwo(in, first, step, whole, angles, doubt);
  }
  for (std::size_t i = whole; i < count; ++i) {
    const std::int64_t units = first + static_cast<std::int64_t>(i) * step;
    const auto high = static_cast<double>(units);
    const auto low = static_cast<double>(units - static_cast<std::int64_t>(high));
    bool doubtful = false;
    angles[i] = by.Of(high, low, doubtful);
    doubt[i] = doubtful ? -1 : 0;
    any |= doubtful;
  }
  return any;
}

}  // namespace angle_lanes

}  // namespace fourier::kernel
