// The fast kernel's arithmetic on the x87: extended values in its registers, the Reals and the
// sines and cosines as double operands in memory, and the proof that the partial sums may skip
// their range tests.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/angle_lanes.hpp"
#include "analysis/fast_series_common.hpp"
#include "analysis/real.hpp"
#include "analysis/series.hpp"
#include "analysis/trig.hpp"

namespace fourier::kernel {

// The angle ((k pi) x) / l of harmonic k at the unrounded grid point x_i = (-l) + i h, rounded to
// double (the program's sine and cosine take doubles), for consecutive points: on doubles in
// lanes (angle_lanes.hpp) where AnglesAsDoubles vouches for the x87's bits, else on the x87, with
// -l, h and l double operands in memory (each a Real, exact as a double) and k pi alone in a
// register.
class HarmonicAngles {
 public:
  HarmonicAngles(const SeriesSetup& setup, std::int16_t k)
      : l_(static_cast<double>(setup.l.value())),
        minus_l_(-l_),
        h_(static_cast<double>(setup.h.value())),
        k_pi_(k * kPi) {
    // h and l in units of h's last place, u = 2^(e_h - 39): h = H u and l = L u, both integers
    // (40-bit values, l's exponent not below h's), L below 2^62. Below 2^24 points, i h is exact
    // (24 + 40 bits) and so is i h - l, (i H - L) u: the x87's x_i, which AnglesAsDoubles takes in
    // units, with K = (k pi) u (exact: a power of two).
    if (!(h_ > 0 && l_ >= h_)) return;
    // u and 1/u from their bits (h is a Real, so u lies between 2^-167 and 2^88), and the
    // products by them exact: found for every block of points, so without ldexp's calls.
    const int unit = static_cast<int>(ExponentBits(h_)) - 1023 - 39;
    const double to_units = BitCast<double>(static_cast<std::uint64_t>(1023 - unit) << 52);
    const double of_units = BitCast<double>(static_cast<std::uint64_t>(1023 + unit) << 52);
    const double h_units = h_ * to_units, l_units = l_ * to_units;
    if (!(l_units < 0x1p62) || static_cast<double>(static_cast<std::int64_t>(h_units)) != h_units ||
        static_cast<double>(static_cast<std::int64_t>(l_units)) != l_units) {
      return;
    }
    step_ = static_cast<std::int64_t>(h_units);
    l_units_ = static_cast<std::int64_t>(l_units);
    doubles_ = AnglesAsDoubles(AnglesAsDoubles::PartsOf(k_pi_ * Extended(of_units)), l_);
  }

  // The angles at points first, first + 1, ... into `angles`.
  void Fill(std::int32_t first, std::span<double> angles) const {
    const std::int64_t last = first + static_cast<std::int64_t>(angles.size()) - 1;
    constexpr std::int64_t kExactProducts = std::int64_t{1} << 24;
    if (doubles_.usable() && first >= 1 && last < kExactProducts &&
        static_cast<double>(last) * static_cast<double>(step_) < 0x1p62) {
      FillInLanes(first, angles);
      return;
    }
    for (std::size_t p = 0; p < angles.size(); ++p) {
      angles[p] = At(first + static_cast<std::int32_t>(p));
    }
  }

 private:
  void FillInLanes(std::int32_t first, std::span<double> angles) const {
    const int width = angle_lanes::Width();
    std::int64_t units = first * step_ - l_units_;
    for (std::size_t start = 0; start < angles.size(); start += kAnglesAtOnce) {
      const std::size_t count = std::min(kAnglesAtOnce, angles.size() - start);
      std::array<std::int64_t, kAnglesAtOnce> doubt;
      const bool any = angle_lanes::AnglesOfPoints(doubles_, width, units, step_, count,
                                                   &angles[start], doubt.data());
      units += static_cast<std::int64_t>(count) * step_;
      if (!any) continue;
      for (std::size_t p = 0; p < count; ++p) {
        if (doubt[p] < 0) angles[start + p] = At(first + static_cast<std::int32_t>(start + p));
      }
    }
  }

  // One angle on the x87.
  double At(std::int32_t i) const {
    const Extended x =
        detail::PlusDouble(detail::TimesDouble(static_cast<Extended>(i), h_), minus_l_);
    return static_cast<double>(detail::DividedByDouble(k_pi_ * x, l_));
  }

  double l_, minus_l_, h_;
  Extended k_pi_;
  AnglesAsDoubles doubles_{{}, 0.0};
  std::int64_t step_ = 0, l_units_ = 0;
};

// The angles ((j pi) x) / l of a table, x and l as double operands (each a Real, exact as a
// double).
template <int Points>
void TableAngles(const SeriesSetup& setup, const Real* xs, int top, double* angles) {
  std::array<double, Points> x;
  for (int p = 0; p < Points; ++p) x[p] = static_cast<double>(xs[p].value());
  const auto l = static_cast<double>(setup.l.value());
  for (int j = 1; j <= top; ++j) {
    const Extended j_pi = j * kPi;
    for (int p = 0; p < Points; ++p) {
      angles[(j - 1) * Points + p] =
          static_cast<double>(detail::DividedByDouble(detail::TimesDouble(j_pi, x[p]), l));
    }
  }
}

// The partial sums in the x87 registers, their roundings by the split alone
// (Real::StoreLongWithinRange) and the look at the range once per group of points, which is then
// added again by Store if one of its sums had 41 significant bits or fewer (where a tie, or +0,
// needs Store's rule).
//
// A running sum is a Real: +0, or a 40-bit value from 2^-128 on in magnitude. A new sum x never
// falls below the range (it is 0, or at least 2^-128 in magnitude) when each addend that is not
// zero is at least 2^-65 in magnitude:
// - with the sum s = +0, x is the addend, or +0;
// - with a zero addend, x is s;
// - with 0 < |s| < 2^-66, |x| is more than 2^-65 - 2^-66 = 2^-66;
// - otherwise s is a multiple of 2^-105 (40 bits from 2^-66 on) and the addend one of 2^-128 (64
//   bits from 2^-65 on): so is their exact sum, and so is its rounding to 64 bits; if it is not
//   zero it is at least 2^-128.
// A partial sum's step adds two products, (s + p) + q: with p and q zero or at least 2^-64, the
// same holds at each addition (with |s| from 2^-65 on, s + p is a multiple of 2^-127 and so is
// q; below, either p is zero, or s + p is more than 2^-65 and a multiple of 2^-128).
// tests/analysis/series_test.cpp holds both against sums that cancel to their last bits, and
// shows a smaller addend leaving a sum below the range.

// The largest power of two not above |x|, for a finite nonzero normal double x.
inline double PowerOfTwoBelow(double x) {
  return BitCast<double>(BitCast<std::uint64_t>(x) & (std::uint64_t{0x7FF} << 52));
}

// Whether |t| is 0 or lies between `smallest` and 1 (not for a NaN), on the bits without the
// sign, which are ordered as the magnitudes are.
inline bool ZeroOrBetween(double t, double smallest) {
  constexpr std::uint64_t kMagnitude = ~(std::uint64_t{1} << 63);
  const std::uint64_t magnitude = BitCast<std::uint64_t>(t) & kMagnitude;
  return magnitude == 0 || (magnitude >= BitCast<std::uint64_t>(smallest) &&
                            magnitude <= BitCast<std::uint64_t>(1.0));
}

// The least magnitude of a sine or cosine t for which c t, unless zero, is at least 2^-64:
// 2^(-64 - e) for 2^e <= |c| < 2^(e + 1); any, for c = 0.
inline double SmallestFactor(double c) {
  return c != 0 ? 0x1p-64 / PowerOfTwoBelow(c) : 0;
}

// The coefficients as doubles, with the least magnitudes of the sines and cosines they take.
struct TableCoefficients : CoefficientDoubles {
  std::array<double, kMaxOrder + 1> smallest_cos{}, smallest_sin{};
  bool bounded = true;  // every coefficient, a_0 too, at most 2^100 in magnitude

  TableCoefficients(const SeriesSetup& setup, int top) : CoefficientDoubles(setup, top) {
    constexpr double kLargestCoefficient = 0x1p100;
    bounded = std::fabs(setup.a[0].StoredDouble()) <= kLargestCoefficient;
    for (int j = 1; j <= top; ++j) {
      smallest_cos[j] = SmallestFactor(a[j]);
      smallest_sin[j] = SmallestFactor(b[j]);
      bounded &= std::fabs(a[j]) <= kLargestCoefficient && std::fabs(b[j]) <= kLargestCoefficient;
    }
  }
};

// The orders 1 ... top of the partial sums of Points points, with the coefficients as double
// operands. The steps take their range tests once for the whole group when every product
// a_j cos, b_j sin is zero or at least 2^-64 (see the proof above) and every coefficient is at
// most 2^100, so that the sums stay far below the largest Real.
template <int Points, typename Out>
void AddPartialSumsOfDoubles(const SeriesSetup& /*setup*/, const TableCoefficients& coefficients,
                             int top, const DoubleSineCosine* trig, std::array<Real, Points>& s,
                             Out& out) {
  const std::array<double, kMaxOrder + 1>&a = coefficients.a, &b = coefficients.b;
  bool vouched = coefficients.bounded;
  for (int j = 1; j <= top; ++j) {
    for (int p = 0; p < Points; ++p) {
      const DoubleSineCosine& t = trig[(j - 1) * Points + p];
      vouched &= ZeroOrBetween(t.cos, coefficients.smallest_cos[j]);
      vouched &= ZeroOrBetween(t.sin, coefficients.smallest_sin[j]);
    }
  }
  const auto step = [&](Extended sum, int j, int p) {
    const DoubleSineCosine& t = trig[(j - 1) * Points + p];
    return (sum + detail::TimesDouble(t.cos, a[j])) + detail::TimesDouble(t.sin, b[j]);
  };
  if (vouched) {
    // The split alone, unless a sum had 41 significant bits or fewer.
    std::array<Real, Points> sum = s;
    bool short_value = false;
    for (int j = 1; j <= top; ++j) {
      for (int p = 0; p < Points; ++p) {
        sum[p] = Real::StoreLongWithinRange(step(sum[p].value(), j, p), short_value);
        out(p, j, sum[p]);
      }
    }
    if (!short_value) {
      s = sum;
      return;
    }
  }
  for (int j = 1; j <= top; ++j) {
    for (int p = 0; p < Points; ++p) {
      s[p] = Real::Store(step(s[p].value(), j, p));
      out(p, j, s[p]);
    }
  }
}

// The sums on an IntegerScale as they are found, scaled[p * orders + j] = origin - Round(factor
// * sum), the factor a double operand (so it must be exact as a double), the sum still in a
// register; failed() tells of an integer outside the 32-bit range, which Round would have
// reported.
class ScaledOut {
 public:
  static bool Takes(const IntegerScale& scale) {
    return static_cast<Extended>(static_cast<double>(scale.factor)) == scale.factor;
  }
  ScaledOut(const IntegerScale& scale, std::size_t orders)
      : factor_(static_cast<double>(scale.factor)), origin_(scale.origin), orders_(orders) {}

  // The values of the points from here on go to scaled[(p - here) * orders + j].
  void Into(std::int64_t* scaled) { scaled_ = scaled; }
  bool failed() const { return failed_; }

  void operator()(int p, std::size_t j, Real sum) {
    long long rounded;  // FISTP rounds as Round does (see real.hpp)
    __asm__("fistpll %0" : "=m"(rounded) : "t"(detail::TimesDouble(sum.value(), factor_)) : "st");
    const bool outside = rounded < INT32_MIN || rounded > INT32_MAX;
    failed_ |= outside;
    scaled_[p * orders_ + j] = origin_ - (outside ? 0 : rounded);
  }

 private:
  double factor_;
  std::int64_t origin_;
  std::size_t orders_;
  std::int64_t* scaled_ = nullptr;
  bool failed_ = false;
};

}  // namespace fourier::kernel
