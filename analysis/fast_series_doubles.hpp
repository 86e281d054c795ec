// The fast kernel's arithmetic where the extended values are emulated on integers: the angles
// and the partial sums' steps on doubles where a proof beside each vouches for Store's bits, and
// SoftExtended's operations (on values taken apart, or whole) where it cannot.
#pragma once

#include <algorithm>
#include <array>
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
// double (the program's sine and cosine take doubles), for consecutive points: on values taken
// apart, the division by l's reciprocal, or on doubles by AnglesAsDoubles where it vouches.
class HarmonicAngles {
 public:
  HarmonicAngles(const SeriesSetup& setup, std::int16_t k)
      : setup_(setup), l_(setup.l.value()), k_pi_(k * kPi) {
    bool unusual = false;
    k_pi_apart_ = SoftExtended::TakeApart(k_pi_, unusual);
    const SoftExtended::Apart h = SoftExtended::TakeApart(setup.h.value(), unusual);
    const SoftExtended::Apart l = SoftExtended::TakeApart(setup.l.value(), unusual);
    // h and l in units of h's last place: h = H u and l = L u for u = 2^(e_h - 39), when l is
    // not below h's power of two and not too far above it.
    if (!unusual && !h.negative && !l.negative && l.exponent >= h.exponent &&
        l.exponent - h.exponent <= 60) {
      h_units_ = h.significand >> 24;
      l_units_ = SoftExtended::Wide{l.significand >> 24} << (l.exponent - h.exponent);
      unit_ = h.exponent - 16383 - 39;
      in_units_ = true;
      bool scale_unusual = false;
      const SoftExtended unit_scale = SoftExtended::PutTogether(
          SoftExtended::FromDouble(std::ldexp(1.0, unit_), scale_unusual));
      if (!scale_unusual) {
        doubles_ = AnglesAsDoubles(AnglesAsDoubles::PartsOf(k_pi_ * unit_scale),
                                   static_cast<double>(setup.l.value()));
      }
    }
  }

  // The angles at points first, first + 1, ... into `angles`.
  void Fill(std::int32_t first, std::span<double> angles) const {
    // Below 2^24, i h is exact (24 + 40 bits), so x_i is the rounding of i H - L units, counted
    // from one point to the next by adding H.
    constexpr std::int64_t kExactProducts = std::int64_t{1} << 24;
    if (FillAsDoubles(first, angles)) return;
    if (in_units_ && first >= 1 &&
        first + static_cast<std::int64_t>(angles.size()) <= kExactProducts) {
      using X = SoftExtended;
      using SignedWide = X::SignedWide;
      SignedWide units = SignedWide{first} * h_units_ - static_cast<SignedWide>(l_units_);
      for (std::size_t p = 0; p < angles.size(); ++p, units += h_units_) {
        bool unusual = false;
        const SignedWide sign = units >> 127;  // all ones below 0
        const auto magnitude = static_cast<X::Wide>((units ^ sign) - sign);
        const X::Apart x = X::FromUnits(sign != 0, magnitude, unit_, unusual);
        const double angle =
            X::ToDouble(l_.Over(X::Times(k_pi_apart_, x, unusual), unusual), unusual);
        angles[p] = unusual ? At(first + static_cast<std::int32_t>(p)) : angle;
      }
      return;
    }
    for (std::size_t p = 0; p < angles.size(); ++p) {
      angles[p] = At(first + static_cast<std::int32_t>(p));
    }
  }

 private:
  // Fill by AnglesAsDoubles where i h - l counts fewer than 2^62 units all through (i h exact:
  // i below 2^24), and the doubtful angles by At; false where it does not apply.
  bool FillAsDoubles(std::int32_t first, std::span<double> angles) const {
    const std::int64_t last = first + static_cast<std::int64_t>(angles.size()) - 1;
    constexpr std::int64_t kFewUnits = std::int64_t{1} << 62;
    if (!in_units_ || !doubles_.usable() || first < 1 || last >= (std::int64_t{1} << 24) ||
        l_units_ >= static_cast<SoftExtended::Wide>(kFewUnits) ||
        static_cast<SoftExtended::Wide>(last) * h_units_ >=
            static_cast<SoftExtended::Wide>(kFewUnits)) {
      return false;
    }
    const auto step = static_cast<std::int64_t>(h_units_);
    std::int64_t units = first * step - static_cast<std::int64_t>(l_units_);
    const int width = angle_lanes::Width();
    for (std::size_t start = 0; start < angles.size(); start += kAnglesAtOnce) {
      const std::size_t count = std::min(kAnglesAtOnce, angles.size() - start);
      std::array<std::int64_t, kAnglesAtOnce> doubt;
      const bool any = angle_lanes::AnglesOfPoints(doubles_, width, units, step, count,
                                                   &angles[start], doubt.data());
      units += static_cast<std::int64_t>(count) * step;
      if (!any) continue;
      for (std::size_t p = 0; p < count; ++p) {
        if (doubt[p] < 0) angles[start + p] = At(first + static_cast<std::int32_t>(start + p));
      }
    }
    return true;
  }

  // One angle by SoftExtended's operations.
  double At(std::int32_t i) const {
    return static_cast<double>(l_.Divide(k_pi_ * GridPoint(setup_, i)));
  }

  const SeriesSetup& setup_;
  ExtendedDivisor l_;
  // K = (k pi) 2^unit_ over L = l, for x counted in units.
  AnglesAsDoubles doubles_{{}, 0.0};
  SoftExtended::Apart k_pi_apart_{};
  bool in_units_ = false;
  std::uint64_t h_units_ = 0;
  SoftExtended::Wide l_units_ = 0;
  int unit_ = 0;
  Extended k_pi_;
};

// The angles ((j pi) x) / l of a table: on doubles, where AnglesAsDoubles vouches for them, else
// by the extended operations.
template <int Points>
void TableAngles(const SeriesSetup& setup, const Real* xs, int top, double* angles) {
  const Extended l = setup.l.value();
  const ExtendedDivisor divisor(l);
  const std::array<AnglesAsDoubles::Parts, kMaxOrder + 1>& multiples = MultiplesOfPi();
  std::array<double, Points> x;
  for (int p = 0; p < Points; ++p) x[p] = static_cast<double>(xs[p].value());  // exact
  const auto l_double = static_cast<double>(l);
  for (int j = 1; j <= top; ++j) {
    const AnglesAsDoubles by_doubles(multiples[j], l_double);
    for (int p = 0; p < Points; ++p) {
      bool doubtful = !by_doubles.usable();
      const double angle = by_doubles.Of(x[p], 0.0, doubtful);
      angles[(j - 1) * Points + p] =
          doubtful ? static_cast<double>(divisor.Divide((j * kPi) * xs[p].value())) : angle;
    }
  }
}

// The table's steps take the coefficients as doubles alone.
using TableCoefficients = CoefficientDoubles;

// The orders 1 ... top of the partial sums of Points points, the sums kept as doubles (each a
// Real, exact as a double) and each step (s + a cos) + b sin by four operations on doubles and
// Store's rounding of the result (Real::StoreNearby). That is exact when the doubles lie within 6
// places of the value Store rounds: with the exponents of the products and of s + a cos at most
// one above that of the result nearby (2^e <= |nearby| < 2^(e+1), places u = 2^(e-52)), the
// three roundings of products and sums on doubles move nearby by at most u each (and a denormal
// product by 2^-1075), the extended ones (64 bits) by at most 2^-10 u each, and the final one by
// u/2: in all less than 3.51 u + 2^-1074, below 6 u for any nearby whose rounding is in the
// storage range (u from 2^-181 on). Where the exponents or Real::StoreNearby cannot vouch, the
// step is Store's own.
template <int Points, typename Out>
void AddPartialSumsOfDoubles(const SeriesSetup& setup, const TableCoefficients& coefficients,
                             int top, const DoubleSineCosine* trig, std::array<Real, Points>& s,
                             Out& out) {
  std::array<double, Points> sum;
  for (int p = 0; p < Points; ++p) sum[p] = s[p].StoredDouble();
  const auto by_store = [&](double before, int j, const DoubleSineCosine& t) {
    const Real stored = Real::Store((Extended(before) + setup.a[j].value() * Extended(t.cos)) +
                                    setup.b[j].value() * Extended(t.sin));
    return stored.StoredDouble();
  };
  for (int j = 1; j <= top; ++j) {
    const double a = coefficients.a[j], b = coefficients.b[j];
    for (int p = 0; p < Points; ++p) {
      const DoubleSineCosine& t = trig[(j - 1) * Points + p];
      const double cosine_product = a * t.cos, sine_product = b * t.sin;
      const double first = sum[p] + cosine_product;
      const double nearby = first + sine_product;
      const std::uint64_t highest = ExponentBits(nearby) + 1;  // for the other three
      const std::uint64_t cosine_exponent = ExponentBits(cosine_product);
      const std::uint64_t first_exponent = ExponentBits(first);
      const std::uint64_t sine_exponent = ExponentBits(sine_product);
      bool doubtful =
          (cosine_exponent > highest) | (first_exponent > highest) | (sine_exponent > highest);
      const double stored = Real::StoreNearby(nearby, doubtful);
      sum[p] = doubtful ? by_store(sum[p], j, t) : stored;
      out(p, static_cast<std::size_t>(j), Real::OfStoredDouble(sum[p]));
    }
  }
  for (int p = 0; p < Points; ++p) s[p] = Real::OfStoredDouble(sum[p]);
}

// The sums go on an IntegerScale after they are found (by the caller, with Round): no outlet
// here.
using ScaledOut = void;

}  // namespace fourier::kernel
