// The floor of one (point, harmonic) pair: the least a bit-exact program could spend on it, as
// three kernels each measured alone, in the widest lanes this processor has (eight with AVX-512,
// four with AVX2, else two):
// - the angle (K x) / L as a double-double, with fused multiply-add where there is one (else
//   Dekker's split product), and the check that vouches for its rounding;
// - the program's own sine and cosine (SineCosineOfMany);
// - a step of both sums of eight harmonics (four, two) in the lanes of one register: two
//   products, two additions and the rounding check of each (lanes::StepOfTerm).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fourier::floor {

// The widest lanes the kernels take on this processor, and what they are called.
int LaneWidth();
const char* LaneName();

// The angle (K x) / L of harmonic K = k_high + k_rest, at the points x = first + i step (in
// units, below 2^62 in magnitude), i = 0 ... count - 1, into angles; how many the check left in
// doubt. count is a multiple of 8.
struct AngleSetup {
  double k_high, k_rest, l, reciprocal;
  std::int64_t first, step;
};
std::size_t Angles(const AngleSetup& setup, std::size_t count, double* angles);

// Both sums of eight harmonics through `points` points: sines[p * 8 + lane] and cosines[p * 8 +
// lane] are harmonic lane's at point p (as the lanes' sine and cosine leave them), ratio each
// term's factor; the sums left in sine_sums[0 ... 7] and cosine_sums[0 ... 7]. How many steps the
// check left in doubt.
inline constexpr std::size_t kHarmonicsAtOnce = 8;
std::size_t Steps(const double* sines, const double* cosines, std::size_t points, double ratio,
                  double* sine_sums, double* cosine_sums);

}  // namespace fourier::floor
