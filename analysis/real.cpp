// Rounding of extended values to storage precision and to integers.
#include "analysis/real.hpp"

#include <cmath>
#include <cstdint>

namespace fourier {
namespace {

const long double kSmallestReal = std::ldexp(1.0L, kRealMinExponent);
const long double kLargestReal =
    std::ldexp(2.0L - std::ldexp(1.0L, 1 - kRealSignificandBits), kRealMaxExponent);

}  // namespace

namespace detail {

StoreOutcome RoundToStoragePortable(long double x, long double& rounded) {
  if (std::isnan(x)) return StoreOutcome::kInvalid;
  if (x == 0) return StoreOutcome::kZero;
  if (std::isinf(x)) return StoreOutcome::kOverflow;
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);  // 0.5 <= |fraction| < 1
  // The fraction scaled to 40 integer bits is exact in a wider significand, and std::round
  // rounds its halfway cases away from zero.
  const long double significand = std::round(std::ldexp(fraction, kRealSignificandBits));
  rounded = std::ldexp(significand, exponent - kRealSignificandBits);
  const long double magnitude = std::fabs(rounded);
  if (magnitude < kSmallestReal) return StoreOutcome::kZero;
  if (magnitude > kLargestReal) return StoreOutcome::kOverflow;
  return StoreOutcome::kValue;
}

#if FOURIER_X87_ARITHMETIC
Extended TieAwayFromZero(Extended x, Extended neighbour) {
  const Extended other = x + (x - neighbour);  // as far beyond x, exactly
  return std::fabs(other) > std::fabs(neighbour) ? other : neighbour;
}
#endif

void StoreFailed(StoreOutcome outcome, CodeSite site) {
  RunError(outcome == StoreOutcome::kInvalid ? RunErrorCode::kInvalidFloatingPointOperation
                                             : RunErrorCode::kFloatingPointOverflow,
           site);
}

void RoundFailed(CodeSite site) {
  RunError(RunErrorCode::kInvalidFloatingPointOperation, site);
}

}  // namespace detail

Real Real::StoreOutsideRegisters(Extended x, CodeSite site) {
  return StoreByBits(x, site);
}

#if FOURIER_X87_EXTENDED && !FOURIER_X87_ARITHMETIC
std::int32_t Round(Extended x, CodeSite site) {
  // llrint rounds in the current mode, which the program never changes from the default
  // round-to-nearest-even, with one instruction (nearbyint saves and restores the whole
  // floating-point environment, a hundred times slower). Far outside 64 bits, or a NaN, it has
  // no answer, so those are told apart first.
  constexpr Extended kWithin64Bits = 0x1p62L;
  if (!(std::fabs(x) < kWithin64Bits)) {
    RunError(RunErrorCode::kInvalidFloatingPointOperation, site);
  }
  const long long rounded = std::llrint(x);
  if (rounded < INT32_MIN || rounded > INT32_MAX) {
    RunError(RunErrorCode::kInvalidFloatingPointOperation, site);
  }
  return static_cast<std::int32_t>(rounded);
}
#endif

}  // namespace fourier
