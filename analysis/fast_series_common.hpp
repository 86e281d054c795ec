// What the fast kernel's portable body (fast_series.cpp) and its files per arithmetic
// (fast_series_x87.hpp, fast_series_doubles.hpp) share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/bit_cast.hpp"
#include "analysis/series.hpp"

// Each file per arithmetic gives, in fourier::kernel, the same few pieces, so that the portable
// body names them without asking which arithmetic the build has:
// - HarmonicAngles(setup, k), whose Fill(first, angles) finds the angles ((k pi) x) / l of a
//   harmonic at consecutive unrounded grid points, rounded to double;
// - TableAngles<Points>(setup, xs, top, angles), the angles ((j pi) x) / l of a table of partial
//   sums, angles[(j - 1) * Points + p] for order j at point p;
// - TableCoefficients(setup, top), what the table's steps take of the coefficients;
// - AddPartialSumsOfDoubles<Points>(setup, coefficients, top, trig, s, out), the orders 1 ... top
//   of the partial sums of Points points from the sines and cosines as doubles, s[p] running from
//   a_0, each value handed to out(p, j, sum);
// - ScaledOut, an outlet that puts each sum on an IntegerScale as the sum is found, or void where
//   the arithmetic has none.
// Each of them gives Store's bits, and says why beside it.
namespace fourier::kernel {

// How many angles are found, and kept as doubles, before their sines and cosines are asked for.
inline constexpr std::size_t kAnglesAtOnce = 64;

// The biased exponent of a double (0 for zeros and denormals).
inline std::uint64_t ExponentBits(double x) {
  return (BitCast<std::uint64_t>(x) >> 52) & 0x7FF;
}

// The coefficients of orders 1 ... top as doubles (exact: each is a Real), found once for every
// point of a table.
struct CoefficientDoubles {
  std::array<double, kMaxOrder + 1> a{}, b{};

  CoefficientDoubles(const SeriesSetup& setup, int top) {
    for (int j = 1; j <= top; ++j) {
      a[j] = setup.a[j].StoredDouble();
      b[j] = setup.b[j].StoredDouble();
    }
  }
};

}  // namespace fourier::kernel
