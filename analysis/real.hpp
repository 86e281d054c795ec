// Real: the 48-bit stored real of the program, and the extended arithmetic around it.
//
// Every stored real has a 40-bit significand (39 stored fraction bits and a hidden bit) and a
// range of 2^-128 ... (2 - 2^-39) * 2^126. Expressions are evaluated in Extended and rounded to
// Real only where a value is stored or passed on, so the rounding points stay visible in the code:
// a Real is made from an Extended only by Real::Store, and read only by value().
//
// Extended is the x87 80-bit format on every target: long double where that is the x87's own
// format (x86, x86-64), the same format emulated on integers (SoftExtended) everywhere else, and
// on x86-64 too when the build defines FOURIER_EMULATED_EXTENDED (so that the tests can hold the
// emulation against the hardware). Either way every result has the same bits.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "analysis/bit_cast.hpp"
#include "analysis/soft_extended.hpp"
#include "platform/runtime/runtime.hpp"

#if LDBL_MANT_DIG == 64 && !defined(FOURIER_EMULATED_EXTENDED)
#define FOURIER_X87_EXTENDED 1
#else
#define FOURIER_X87_EXTENDED 0
#endif

// Whether Extended is computed by the x87 itself: then the hot loops may round with x87
// arithmetic instead of taking the value's bits apart.
#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
#define FOURIER_X87_ARITHMETIC 1
#else
#define FOURIER_X87_ARITHMETIC 0
#endif

namespace fourier {

// Extended precision: the x87 80-bit format, 64-bit significand, round to nearest even.
#if FOURIER_X87_EXTENDED
using Extended = long double;
#else
using Extended = SoftExtended;
#endif

// x / d for one d and many x, the same bits as the division: the x87's own division, or
// emulated by the divisor's reciprocal found once (SoftExtended::Divisor).
#if FOURIER_X87_EXTENDED
class ExtendedDivisor {
 public:
  explicit constexpr ExtendedDivisor(Extended d) : d_(d) {}
  constexpr Extended Divide(Extended x) const { return x / d_; }

 private:
  Extended d_;
};
#else
using ExtendedDivisor = SoftExtended::Divisor;
#endif

class Real {
 public:
  constexpr Real() = default;  // zero

  // Rounds to the nearest value of storage precision, ties away from zero. A magnitude below
  // the range becomes 0; one that rounds above it is run-time error 205, a NaN is error 207.
  static Real Store(Extended x, CodeSite site = {});
  // Store for x inside the storage range (2^-128 ... the largest Real in magnitude) by the
  // split alone, without a look at the range or at ties: Store's bits, unless x has 41
  // significant bits or fewer (a tie among them, and zeros), which sets `short_value` and leaves
  // a result nobody is to use. The hot loops vouch for the range of a whole block of their sums
  // at once and add a block again by Store where a value was short (analysis/fast_series_x87.hpp).
  static Real StoreLongWithinRange(Extended x, bool& short_value);

  // Store of a value v that lies within 6 last places of the double `nearby` (places of nearby's
  // own power of two), as a double: Store's value, unless `doubtful` is set (nearby within 5
  // places of a halfway point between two 40-bit values, or a result outside the storage range),
  // which leaves a result nobody is to use. The hot loops keep their sums as such doubles.
  static double StoreNearby(double nearby, bool& doubtful);
  // The Real equal to a double of storage precision inside the storage range, or +0 (as
  // StoreNearby gives them).
  static Real OfStoredDouble(double stored);
  // The value as a double: exact, for a Real is +0 or 40 bits inside the storage range.
  double StoredDouble() const;

  constexpr Extended value() const { return value_; }

  friend constexpr bool operator==(Real, Real) = default;

 private:
  static Real StoreByBits(Extended x, CodeSite site);
  // StoreByBits out of line: the values the register rounding leaves, and the hot loops keep
  // their registers.
  [[gnu::noinline]] static Real StoreOutsideRegisters(Extended x, CodeSite site);

  explicit constexpr Real(Extended exact) : value_(exact) {}

  Extended value_ = 0;
};

inline constexpr int kRealSignificandBits = 40;
inline constexpr int kRealMinExponent = -128;  // smallest magnitude: 2^-128
inline constexpr int kRealMaxExponent = 126;   // largest magnitude: (2 - 2^-39) * 2^126

namespace detail {

enum class StoreOutcome { kValue, kZero, kOverflow, kInvalid };

// The rounding of Real::Store with frexp and ldexp on long double, in any of its formats (for the
// tests, which hold the bit operations against it).
StoreOutcome RoundToStoragePortable(long double x, long double& rounded);

// The same on the bits of the x87 80-bit format (64-bit significand with its integer bit,
// 15-bit exponent, sign): a few integer operations instead of library calls, for the hot loops.
// The bits are rounded in place when the outcome is kValue.
inline StoreOutcome RoundToStorageBits(std::uint64_t& significand, std::uint16_t& sign_exponent) {
  int exponent = sign_exponent & 0x7FFF;
  if (exponent == 0x7FFF) {
    return (significand << 1) != 0 ? StoreOutcome::kInvalid : StoreOutcome::kOverflow;
  }
  if (exponent == 0) return StoreOutcome::kZero;  // zero, or far below the range
  // Keep the top 40 of the 64 significand bits; adding half of the dropped part rounds ties
  // away from zero.
  constexpr int kDropped = 64 - kRealSignificandBits;
  const std::uint64_t kept = significand + (std::uint64_t{1} << (kDropped - 1));
  if (kept < significand) {  // carried out of the top: the next power of two
    significand = std::uint64_t{1} << 63;
    ++exponent;
  } else {
    significand = kept & ~((std::uint64_t{1} << kDropped) - 1);
  }
  const int power = exponent - 16383;  // the value lies in [2^power, 2^(power+1))
  if (power < kRealMinExponent) return StoreOutcome::kZero;
  if (power > kRealMaxExponent) return StoreOutcome::kOverflow;
  sign_exponent = static_cast<std::uint16_t>((sign_exponent & 0x8000) | exponent);
  return StoreOutcome::kValue;
}

#if LDBL_MANT_DIG == 64
// RoundToStorageBits on the bits of an x87 long double.
inline StoreOutcome RoundToStorageX87(long double x, long double& rounded) {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  std::memcpy(&significand, &x, sizeof significand);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + 8, sizeof sign_exponent);
  const StoreOutcome outcome = RoundToStorageBits(significand, sign_exponent);
  if (outcome != StoreOutcome::kValue) return outcome;
  rounded = 0;
  std::memcpy(&rounded, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<char*>(&rounded) + 8, &sign_exponent, sizeof sign_exponent);
  return outcome;
}
#endif

inline StoreOutcome RoundToStorage(Extended x, Extended& rounded) {
#if FOURIER_X87_EXTENDED
  return RoundToStorageX87(x, rounded);
#else
  std::uint64_t significand = x.significand();
  std::uint16_t sign_exponent = x.sign_exponent();
  const StoreOutcome outcome = RoundToStorageBits(significand, sign_exponent);
  if (outcome == StoreOutcome::kValue) rounded = SoftExtended::FromBits(significand, sign_exponent);
  return outcome;
#endif
}

#if FOURIER_X87_ARITHMETIC
// The part of x above its lowest `dropped` significand bits, rounded to nearest (a tie either
// way): Veltkamp's split, exact in x87 arithmetic for any x far from the format's limits.
inline Extended SplitHigh(Extended x, Extended two_to_dropped_plus_one) {
  const Extended scaled = x * two_to_dropped_plus_one;
  return scaled - (scaled - x);
}

// The neighbour of a tie x (exactly halfway between two 40-bit values) away from zero, from
// the neighbour the split gave, either one.
[[gnu::noinline, gnu::cold]] Extended TieAwayFromZero(Extended x, Extended neighbour);

// RoundToStorage in x87 arithmetic alone, for magnitudes inside the storage range (false for
// any other value: zeros, values below or above the range, infinities and NaNs, which keep the
// bit operations). Nothing leaves the floating-point registers, so a loop that stores every
// step does not wait on a memory round trip.
inline bool RoundToStorageInRegisters(Extended x, Extended& rounded) {
  constexpr Extended kSmallest = 0x1p-128L;           // 2^kRealMinExponent
  constexpr Extended kLargest = 0x1.fffffffffep126L;  // (2 - 2^-39) * 2^kRealMaxExponent
  const Extended magnitude = __builtin_fabsl(x);
  if (!(magnitude >= kSmallest && magnitude <= kLargest)) return false;
  static_assert(64 - kRealSignificandBits == 24);
  const Extended nearest = SplitHigh(x, 0x1p24L + 1);
  // Exactly halfway, x has 41 significant bits.
  const bool tie = nearest != x && SplitHigh(x, 0x1p23L + 1) == x;
  rounded = tie ? TieAwayFromZero(x, nearest) : nearest;
  return true;
}

// x + d, x * d and x / d for a double d that stays in memory: the x87 takes it as the
// instruction's operand, exactly as if it were converted to Extended first, and keeps no register
// for it (a loop's constants held in registers would leave too few of the eight for its sums).
inline Extended PlusDouble(Extended x, const double& d) {
  __asm__("faddl %1" : "+t"(x) : "m"(d));
  return x;
}
inline Extended TimesDouble(Extended x, const double& d) {
  __asm__("fmull %1" : "+t"(x) : "m"(d));
  return x;
}
inline Extended DividedByDouble(Extended x, const double& d) {
  __asm__("fdivl %1" : "+t"(x) : "m"(d));
  return x;
}

// x rounded to 40 bits by the split alone, for x inside the storage range: the nearest 40-bit
// value unless x has 41 significant bits or fewer (then `short_value` is set). Both splits take
// their constants as double operands from memory.
inline Extended NearestOfLongValue(Extended x, bool& short_value) {
  static constexpr double kSplitAt40 = 0x1p24 + 1, kSplitAt41 = 0x1p23 + 1;
  const Extended scaled = TimesDouble(x, kSplitAt40);
  const Extended scaled_at_41 = TimesDouble(x, kSplitAt41);
  short_value |= scaled_at_41 - (scaled_at_41 - x) == x;
  return scaled - (scaled - x);
}
#endif

// Store's rounding of a normal value taken apart (the emulation's SoftExtended::Apart): to 40
// bits, ties away from zero, as RoundToStorageBits does it; `unusual` is set when the result lies
// outside the storage range (where Store makes it 0 or fails).
inline SoftExtended::Apart RoundApartToStorage(SoftExtended::Apart x, bool& unusual) {
  constexpr int kDropped = 64 - kRealSignificandBits;
  const std::uint64_t kept = x.significand + (std::uint64_t{1} << (kDropped - 1));
  const bool carried = kept < x.significand;  // out of the top: the next power of two
  const std::uint64_t significand =
      carried ? std::uint64_t{1} << 63 : kept & ~((std::uint64_t{1} << kDropped) - 1);
  const int power = x.exponent + carried - 16383;
  unusual |= power < kRealMinExponent || power > kRealMaxExponent;
  return {significand, x.exponent + carried, x.negative};
}

// Ends the program with the run-time error of a failed store.
[[noreturn]] void StoreFailed(StoreOutcome outcome, CodeSite site);

}  // namespace detail

inline Real Real::StoreByBits(Extended x, CodeSite site) {
  Extended rounded = 0;
  const detail::StoreOutcome outcome = detail::RoundToStorage(x, rounded);
  if (outcome == detail::StoreOutcome::kValue) return Real{rounded};
  if (outcome == detail::StoreOutcome::kZero) return Real{};
  detail::StoreFailed(outcome, site);
}

inline Real Real::Store(Extended x, CodeSite site) {
#if FOURIER_X87_ARITHMETIC
  Extended rounded;
  if (detail::RoundToStorageInRegisters(x, rounded)) return Real{rounded};
  return StoreOutsideRegisters(x, site);
#else
  return StoreByBits(x, site);
#endif
}

inline Real Real::StoreLongWithinRange(Extended x, bool& short_value) {
#if FOURIER_X87_ARITHMETIC
  return Real{detail::NearestOfLongValue(x, short_value)};
#else
  static_cast<void>(short_value);  // Store itself
  return StoreByBits(x, {});
#endif
}

// Store takes every value between two consecutive halfway points (41-bit values) to the same
// 40-bit one. In nearby's binade [2^e, 2^(e+1)) of places u = 2^(e-52), the 40-bit values are the
// multiples of 2^13 u and the halfway points lie 2^12 u above them, so nearby's 13 lowest bits are
// its place in its cell. When they are more than 5 from 2^12, every v within 6 places lies
// strictly between the same two halfway points (those of the binades below and above lie at
// least 2^11 places away), and Store(v) is nearby's own rounding: 2^12 u added to the magnitude
// and the 13 lowest bits cleared (a carry into the exponent is the next power of two). The
// storage range is then that of the rounding.
inline double Real::StoreNearby(double nearby, bool& doubtful) {
  constexpr std::uint64_t kCell = (std::uint64_t{1} << 13) - 1, kHalf = std::uint64_t{1} << 12;
  const auto bits = BitCast<std::uint64_t>(nearby);
  const std::uint64_t rounded = (bits + kHalf) & ~kCell;
  const std::uint64_t exponent = (rounded >> 52) & 0x7FF;
  constexpr std::uint64_t kLeast = 1023 + kRealMinExponent, kMost = 1023 + kRealMaxExponent;
  doubtful |= ((bits & kCell) - (kHalf - 5) <= 10) | (exponent - kLeast > kMost - kLeast);
  return BitCast<double>(rounded);
}

#if FOURIER_X87_EXTENDED
inline Real Real::OfStoredDouble(double stored) {
  return Real{static_cast<Extended>(stored)};
}

inline double Real::StoredDouble() const {
  return static_cast<double>(value_);
}
#else
inline Real Real::OfStoredDouble(double stored) {
  // A normal double's bits in the extended format, or +0's, without a branch.
  const auto bits = BitCast<std::uint64_t>(stored);
  const auto exponent = static_cast<std::uint16_t>((bits >> 52) & 0x7FF);
  const std::uint64_t nonzero = -static_cast<std::uint64_t>(exponent != 0);
  const std::uint64_t significand = ((std::uint64_t{1} << 63) | (bits << 11)) & nonzero;
  const auto biased = static_cast<std::uint16_t>((exponent + 16383 - 1023) & nonzero);
  const auto sign = static_cast<std::uint16_t>((bits >> 48) & 0x8000);
  return Real{SoftExtended::FromBits(significand, static_cast<std::uint16_t>(sign | biased))};
}

inline double Real::StoredDouble() const {
  // The extended bits of +0 or of a normal value in a double's range, without a branch.
  const std::uint64_t sign_exponent = value_.sign_exponent();
  const std::uint64_t nonzero = -static_cast<std::uint64_t>(value_.significand() != 0);
  const std::uint64_t exponent = ((sign_exponent & 0x7FFF) + 1023 - 16383) & nonzero & 0x7FF;
  return BitCast<double>(((sign_exponent >> 15) << 63) | (exponent << 52) |
                         ((value_.significand() << 1) >> 12));
}
#endif

namespace detail {

// Ends the program with the run-time error of a failed Round.
[[noreturn]] void RoundFailed(CodeSite site);

}  // namespace detail

// Rounds to the nearest integer, ties to even. A result outside the 32-bit range (or a NaN)
// is run-time error 207.
#if FOURIER_X87_ARITHMETIC
inline std::int32_t Round(Extended x, CodeSite site = {}) {
  // FISTP rounds in the current mode, which the program never changes from the default
  // round-to-nearest-even: what llrintl does, without the call (one per partial sum put on a
  // scale). One test of its result serves for every x: a NaN, or a magnitude from 2^63 on, leaves
  // the masked invalid operation's integer, -2^63, outside 32 bits as well.
  long long rounded;
  __asm__("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
  if (rounded < INT32_MIN || rounded > INT32_MAX) detail::RoundFailed(site);
  return static_cast<std::int32_t>(rounded);
}
#elif !FOURIER_X87_EXTENDED
// Inline: one per partial sum put on a scale.
inline std::int32_t Round(Extended x, CodeSite site = {}) {
  std::int32_t rounded = 0;
  if (!x.RoundToInt32(rounded)) detail::RoundFailed(site);
  return rounded;
}
#else
std::int32_t Round(Extended x, CodeSite site = {});
#endif

}  // namespace fourier
