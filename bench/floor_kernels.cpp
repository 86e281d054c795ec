// The floor's kernels (floor_kernels.hpp): one body each for any width of lanes, compiled for
// AVX-512 and AVX2 with fused multiply-add where the processor has them (chosen at run time), and
// for two lanes of the build's own instruction set (SSE2, NEON, WebAssembly SIMD, or scalar
// code) everywhere.
#include "bench/floor_kernels.hpp"

#include <cstdint>
#include <cstring>

#include "analysis/lanes.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace fourier::floor {
namespace {

using lanes::Double2;
using lanes::Mask2;

// The parts of a double of at most 26 bits each (Veltkamp's split), for Dekker's product where
// there is no fused multiply-add.
template <typename D>
[[gnu::always_inline]] inline void Split(const D& x, D& high, D& low) {
  const D scaled = x * 0x1.0000002p27;
  high = scaled - (scaled - x);
  low = x - high;
}

// a b - p exactly, for p = a b rounded: by Dekker's product.
template <typename D>
[[gnu::always_inline]] inline void ProductErrorBySplit(const D& a, const D& b, const D& p,
                                                       D& error) {
  D a_high, a_low, b_high, b_low;
  Split(a, a_high, a_low);
  Split(b, b_high, b_low);
  error = ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
}

// The lanes of one width: D doubles, I 64-bit integers, U their unsigned form, M masks.
template <typename D, typename I, typename U, typename M, int kWidth>
struct Lanes {
  static constexpr int width = kWidth;
  using Doubles = D;
  using Integers = I;
  using Unsigned = U;
  using Mask = M;
};

// The angle of lanes whose points are in `units`, into `angle`, doubt set where the check cannot
// vouch; error(a, b, p, e) gives a b - p.
template <typename L, typename Error>
[[gnu::always_inline]] inline void AngleLanes(const AngleSetup& setup,
                                              const typename L::Integers& units,
                                              typename L::Doubles& angle, typename L::Mask& doubt,
                                              const Error& error) {
  using D = typename L::Doubles;
  using I = typename L::Integers;
  using U = typename L::Unsigned;
  const D x_high = __builtin_convertvector(units, D);
  const D x_low = __builtin_convertvector(units - __builtin_convertvector(x_high, I), D);
  const D p1 = setup.k_high * x_high;
  D p1_error;
  error(D{} + setup.k_high, x_high, p1, p1_error);
  const D t = p1_error + (setup.k_high * x_low + setup.k_rest * x_high);
  const D q1 = p1 * setup.reciprocal;
  const D m = q1 * setup.l;
  D m_error;
  error(q1, D{} + setup.l, m, m_error);
  const D r = ((p1 - m) - m_error) + t;
  const D q2 = r * setup.reciprocal;
  const D s = q1 + q2;
  const D w = (q1 - s) + q2;
  const U bits = __builtin_bit_cast(U, s);
  const U exponent = (bits >> 52) & 0x7FF;
  const D margin = __builtin_bit_cast(D, (exponent - 61) << 52) * 255;
  const U rest = __builtin_bit_cast(U, w) & INT64_MAX;  // |w|'s bits, ordered as |w| is
  // Negative where the exponent is below 200 or above 1800, where s is a power of two, where |w|
  // is not below the margin (both not negative: their bits compare as they do; a NaN's are
  // above any margin's).
  doubt |= (exponent - 200) | (1800 - exponent) | ((bits & ((std::int64_t{1} << 52) - 1)) - 1) |
           (__builtin_bit_cast(U, margin) - rest - 1);
  angle = s;
}

template <typename L, typename Error>
[[gnu::always_inline]] inline std::size_t AnglesOfWidth(const AngleSetup& setup, std::size_t count,
                                                        double* angles, const Error& error) {
  using I = typename L::Integers;
  using D = typename L::Doubles;
  I units;
  for (int lane = 0; lane < L::width; ++lane) units[lane] = setup.first + lane * setup.step;
  const std::int64_t stride = L::width * setup.step;
  typename L::Mask doubted{};
  for (std::size_t i = 0; i < count; i += L::width, units += stride) {
    D angle;
    typename L::Mask doubt{};
    AngleLanes<L>(setup, units, angle, doubt, error);
    doubted -= doubt >> 63;  // -1 where in doubt
    std::memcpy(&angles[i], &angle, sizeof angle);
  }
  std::size_t total = 0;
  for (int lane = 0; lane < L::width; ++lane) total += static_cast<std::size_t>(doubted[lane]);
  return total;
}

// Both sums of the eight harmonics, `lanes` of them at a time.
template <typename L>
[[gnu::always_inline]] inline std::size_t StepsOfWidth(const double* sines, const double* cosines,
                                                       std::size_t points, double ratio,
                                                       double* sine_sums, double* cosine_sums) {
  using D = typename L::Doubles;
  using M = typename L::Mask;
  constexpr std::size_t kRegisters = kHarmonicsAtOnce / L::width;
  D sine[kRegisters], cosine[kRegisters];
  for (std::size_t g = 0; g < kRegisters; ++g) {
    std::memcpy(&sine[g], &sine_sums[g * L::width], sizeof(D));
    std::memcpy(&cosine[g], &cosine_sums[g * L::width], sizeof(D));
  }
  const D r = D{} + ratio;
  M doubted{};
  for (std::size_t p = 0; p < points; ++p) {
    for (std::size_t g = 0; g < kRegisters; ++g) {
      D s, c;
      std::memcpy(&s, &sines[p * kHarmonicsAtOnce + g * L::width], sizeof s);
      std::memcpy(&c, &cosines[p * kHarmonicsAtOnce + g * L::width], sizeof c);
      M doubt{};
      lanes::StepOfTerm<D, M>(sine[g], s, r, sine[g], doubt);
      lanes::StepOfTerm<D, M>(cosine[g], c, r, cosine[g], doubt);
      doubted -= doubt >> 63;  // -1 where in doubt
    }
  }
  for (std::size_t g = 0; g < kRegisters; ++g) {
    std::memcpy(&sine_sums[g * L::width], &sine[g], sizeof(D));
    std::memcpy(&cosine_sums[g * L::width], &cosine[g], sizeof(D));
  }
  std::size_t total = 0;
  for (int lane = 0; lane < L::width; ++lane) total += static_cast<std::size_t>(doubted[lane]);
  return total;
}

using Two = Lanes<Double2, Mask2, Mask2, Mask2, 2>;

struct BySplit {
  template <typename D>
  [[gnu::always_inline]] void operator()(const D& a, const D& b, const D& p, D& e) const {
    ProductErrorBySplit(a, b, p, e);
  }
};

std::size_t AnglesOfTwo(const AngleSetup& setup, std::size_t count, double* angles) {
  return AnglesOfWidth<Two>(setup, count, angles, BySplit{});
}
std::size_t StepsOfTwo(const double* sines, const double* cosines, std::size_t points, double ratio,
                       double* sine_sums, double* cosine_sums) {
  return StepsOfWidth<Two>(sines, cosines, points, ratio, sine_sums, cosine_sums);
}

#if defined(__x86_64__)
using Four = Lanes<lanes::Double4, lanes::Mask4, lanes::Mask4, lanes::Mask4, 4>;
using Eight = Lanes<lanes::Double8, lanes::Mask8, lanes::Mask8, lanes::Mask8, 8>;

// a b - p by one fused multiply-add.
struct Fused4 {
  [[gnu::target("avx2,fma")]] void operator()(const lanes::Double4& a, const lanes::Double4& b,
                                              const lanes::Double4& p, lanes::Double4& e) const {
    e = _mm256_fmsub_pd(a, b, p);
  }
};
struct Fused8 {
  [[gnu::target("avx512f,avx512dq,fma")]] void operator()(const lanes::Double8& a,
                                                          const lanes::Double8& b,
                                                          const lanes::Double8& p,
                                                          lanes::Double8& e) const {
    e = _mm512_fmsub_pd(a, b, p);
  }
};

[[gnu::target("avx2,fma")]] std::size_t AnglesOfFour(const AngleSetup& setup, std::size_t count,
                                                     double* angles) {
  return AnglesOfWidth<Four>(setup, count, angles, Fused4{});
}
[[gnu::target("avx2,fma")]] std::size_t StepsOfFour(const double* sines, const double* cosines,
                                                    std::size_t points, double ratio,
                                                    double* sine_sums, double* cosine_sums) {
  return StepsOfWidth<Four>(sines, cosines, points, ratio, sine_sums, cosine_sums);
}
[[gnu::target("avx512f,avx512dq,fma")]] std::size_t AnglesOfEight(const AngleSetup& setup,
                                                                  std::size_t count,
                                                                  double* angles) {
  return AnglesOfWidth<Eight>(setup, count, angles, Fused8{});
}
[[gnu::target("avx512f,avx512dq,fma")]] std::size_t StepsOfEight(const double* sines,
                                                                 const double* cosines,
                                                                 std::size_t points, double ratio,
                                                                 double* sine_sums,
                                                                 double* cosine_sums) {
  return StepsOfWidth<Eight>(sines, cosines, points, ratio, sine_sums, cosine_sums);
}

int Width() {
  static const int width = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("fma")) {
      return 8;
    }
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return 4;
    return 2;
  }();
  return width;
}
#else
int Width() {
  return 2;
}
#endif

}  // namespace

int LaneWidth() {
  return Width();
}

const char* LaneName() {
  switch (Width()) {
    case 8:
      return "AVX-512 with FMA, 8 lanes";
    case 4:
      return "AVX2 with FMA, 4 lanes";
    default:
      return "2 lanes, Dekker's product";
  }
}

std::size_t Angles(const AngleSetup& setup, std::size_t count, double* angles) {
#if defined(__x86_64__)
  if (Width() == 8) return AnglesOfEight(setup, count, angles);
  if (Width() == 4) return AnglesOfFour(setup, count, angles);
#endif
  return AnglesOfTwo(setup, count, angles);
}

std::size_t Steps(const double* sines, const double* cosines, std::size_t points, double ratio,
                  double* sine_sums, double* cosine_sums) {
#if defined(__x86_64__)
  if (Width() == 8) return StepsOfEight(sines, cosines, points, ratio, sine_sums, cosine_sums);
  if (Width() == 4) return StepsOfFour(sines, cosines, points, ratio, sine_sums, cosine_sums);
#endif
  return StepsOfTwo(sines, cosines, points, ratio, sine_sums, cosine_sums);
}

}  // namespace fourier::floor
