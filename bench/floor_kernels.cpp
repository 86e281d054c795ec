// The floor's kernels (floor_kernels.hpp): one body each for any width of lanes, compiled for
// AVX-512 and AVX2 with fused multiply-add where the processor has them (chosen at run time), and
// for two lanes of the build's own instruction set (SSE2, NEON, WebAssembly SIMD, or scalar
// code) everywhere.
#include "bench/floor_kernels.hpp"

#include <cstdint>
#include <cstring>

#include "analysis/angle_lanes.hpp"
#include "analysis/lanes.hpp"

namespace fourier::floor {
namespace {

using lanes::Double2;
using lanes::Mask2;

// The lanes of one width: D doubles, I 64-bit integers, U their unsigned form, M masks.
template <typename D, typename I, typename U, typename M, int kWidth>
struct Lanes {
  // The kernels' loop bounds, strides and register counts come from this constant, so it has to
  // equal the number of elements in D, I, U and M.
  static constexpr int width = kWidth;
  using Doubles = D;
  using Integers = I;
  using Unsigned = U;
  using Mask = M;
};

// Writes the angles of the units first, first + step, first + 2 step and so on, and returns how
// many lanes were in doubt. A doubtful angle is stored like the others and only counted, not
// computed again.
template <typename L, typename Error>
[[gnu::always_inline]] inline std::size_t AnglesOfWidth(const AngleSetup& setup, std::size_t count,
                                                        double* angles, const Error& error) {
  using I = typename L::Integers;
  using D = typename L::Doubles;
  I units;
  // With first = 5, step = 3 and four lanes the units start as 5, 8, 11, 14, and the stride of 12
  // takes them to 17, 20, 23, 26.
  for (int lane = 0; lane < L::width; ++lane) units[lane] = setup.first + lane * setup.step;
  const std::int64_t stride = L::width * setup.step;
  typename L::Unsigned doubted{};
  // Whole registers are stored, so a count that is no multiple of the width runs on to the next
  // one: a count of 10 in four lanes writes 12 angles, which need room, and doubts in the two
  // extra lanes are counted too.
  for (std::size_t i = 0; i < count; i += L::width, units += stride) {
    D angle;
    typename L::Mask doubt{};
    kernel::angle_lanes::AnglesOfUnits<D, I, typename L::Unsigned>(
        {setup.k_high, setup.k_rest, setup.l, setup.reciprocal}, units, angle, doubt, error);
    // The sign bit marks a doubt. The shift must be on the unsigned form, since a signed one would
    // give -1 in place of 1 and the count would run backwards.
    doubted += __builtin_bit_cast(typename L::Unsigned, doubt) >> 63;  // 1 where in doubt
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
  // The width must divide kHarmonicsAtOnce: eight harmonics fill four registers of two lanes, two
  // of four, or one of eight.
  constexpr std::size_t kRegisters = kHarmonicsAtOnce / L::width;
  D sine[kRegisters], cosine[kRegisters];
  for (std::size_t g = 0; g < kRegisters; ++g) {
    // The sums go on from what the caller's arrays hold, so they must be set before the first
    // call, and a run of points may be split over several calls. With no points they come back
    // unchanged.
    std::memcpy(&sine[g], &sine_sums[g * L::width], sizeof(D));
    std::memcpy(&cosine[g], &cosine_sums[g * L::width], sizeof(D));
  }
  const D r = D{} + ratio;
  typename L::Unsigned doubted{};
  // The lanes hold different harmonics, not different points, so each harmonic takes its points in
  // the same order at every width. Rounded additions depend on their order.
  for (std::size_t p = 0; p < points; ++p) {
    for (std::size_t g = 0; g < kRegisters; ++g) {
      D s, c;
      // A point's harmonics lie side by side: in four lanes, p = 3 and g = 1 load elements 28 to
      // 31.
      std::memcpy(&s, &sines[p * kHarmonicsAtOnce + g * L::width], sizeof s);
      std::memcpy(&c, &cosines[p * kHarmonicsAtOnce + g * L::width], sizeof c);
      // One mask serves both sums, so a harmonic adds at most one to the count at each point, even
      // if its sine and cosine steps are both in doubt.
      M doubt{};
      lanes::StepOfTerm<D, M, typename L::Unsigned>(sine[g], s, r, sine[g], doubt);
      lanes::StepOfTerm<D, M, typename L::Unsigned>(cosine[g], c, r, cosine[g], doubt);
      doubted += __builtin_bit_cast(typename L::Unsigned, doubt) >> 63;  // 1 where in doubt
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

using Two = Lanes<Double2, Mask2, lanes::Bits2, Mask2, 2>;

std::size_t AnglesOfTwo(const AngleSetup& setup, std::size_t count, double* angles) {
  return AnglesOfWidth<Two>(setup, count, angles, kernel::angle_lanes::BySplit{});
}
std::size_t StepsOfTwo(const double* sines, const double* cosines, std::size_t points, double ratio,
                       double* sine_sums, double* cosine_sums) {
  return StepsOfWidth<Two>(sines, cosines, points, ratio, sine_sums, cosine_sums);
}

#if defined(__x86_64__)
using Four = Lanes<lanes::Double4, lanes::Mask4, lanes::Bits4, lanes::Mask4, 4>;
using Eight = Lanes<lanes::Double8, lanes::Mask8, lanes::Bits8, lanes::Mask8, 8>;

// The shared body is always inlined, so it is compiled for the instruction set named here. A
// processor without these instructions would fault, so call this only once Width() has returned 4.
[[gnu::target("avx2,fma")]] std::size_t AnglesOfFour(const AngleSetup& setup, std::size_t count,
                                                     double* angles) {
  return AnglesOfWidth<Four>(setup, count, angles, kernel::angle_lanes::Fused4{});
}
[[gnu::target("avx2,fma")]] std::size_t StepsOfFour(const double* sines, const double* cosines,
                                                    std::size_t points, double ratio,
                                                    double* sine_sums, double* cosine_sums) {
  return StepsOfWidth<Four>(sines, cosines, points, ratio, sine_sums, cosine_sums);
}
[[gnu::target("avx512f,avx512dq,fma")]] std::size_t AnglesOfEight(const AngleSetup& setup,
                                                                  std::size_t count,
                                                                  double* angles) {
  return AnglesOfWidth<Eight>(setup, count, angles, kernel::angle_lanes::Fused8{});
}
// Needs Width() to be 8, for the same reason as the four-lane kernels.
[[gnu::target("avx512f,avx512dq,fma")]] std::size_t StepsOfEight(const double* sines,
                                                                 const double* cosines,
                                                                 std::size_t points, double ratio,
                                                                 double* sine_sums,
                                                                 double* cosine_sums) {
  return StepsOfWidth<Eight>(sines, cosines, points, ratio, sine_sums, cosine_sums);
}

#endif

// The angles' lanes, which take fused multiply-add besides: the steps' lanes are as wide or wider.
int Width() {
  return kernel::angle_lanes::Width();
}

}  // namespace

int LaneWidth() {
  return Width();
}

const char* LaneName() {
  // Follows the same Width() that Angles and Steps branch on, so the name tells which kernels run.
  switch (Width()) {
    case 8:
      return "AVX-512 with FMA, 8 lanes";
    case 4:
      return "AVX2 with FMA, 4 lanes";
    default:
      return "2 lanes, Dekker's product";
  }
}

// Returns the number of doubtful lanes; zero means that every angle written was vouched for.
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
  // Chosen by the angles' width, so both kernels of a run use the same number of lanes.
  if (Width() == 8) return StepsOfEight(sines, cosines, points, ratio, sine_sums, cosine_sums);
  if (Width() == 4) return StepsOfFour(sines, cosines, points, ratio, sine_sums, cosine_sums);
#endif
  return StepsOfTwo(sines, cosines, points, ratio, sine_sums, cosine_sums);
}

}  // namespace fourier::floor
