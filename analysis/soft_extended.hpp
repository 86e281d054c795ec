// SoftExtended whole: the class and its arithmetic (soft_extended_class.hpp), its conversions
// from and to long double and double, its rounding to 32-bit integers, the division by a divisor
// used many times, and its limits.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "analysis/bit_cast.hpp"
#include "analysis/soft_extended_class.hpp"

namespace fourier {

constexpr SoftExtended SoftExtended::FromLongDoubleArithmetic(long double v) {
  if (v != v) return Indefinite();
  if (v == 0) return Zero(false);
  const bool negative = v < 0;
  if (negative) v = -v;
  if (v > LDBL_MAX) return Infinity(negative);
  int exponent = kBias;
  while (v >= 0x1p64L) v /= 0x1p64L, exponent += 64;
  while (v >= 2) v /= 2, ++exponent;
  while (v < 0x1p-64L) v *= 0x1p64L, exponent -= 64;
  while (v < 1) v *= 2, --exponent;
  Wide bits = 0;
  for (int bit = 127; bit >= 0; --bit, v *= 2) {
    if (v >= 1) {
      bits |= Wide{1} << bit;
      v -= 1;
    }
  }
  return RoundAndPack(negative, exponent, bits | (v != 0));  // bit 127 holds the 1 of [1, 2)
}

inline SoftExtended SoftExtended::FromLongDoubleBits(long double v) {
#if LDBL_MANT_DIG == 64
  SoftExtended x;
  std::memcpy(&x.significand_, &v, 8);
  std::memcpy(&x.sign_exponent_, reinterpret_cast<const char*>(&v) + 8, 2);
  return x;
#elif LDBL_MANT_DIG == 113
  Wide bits = 0;
  std::memcpy(&bits, &v, 16);
  const bool negative = bits >> 127;
  const int exponent = static_cast<int>((bits >> 112) & 0x7FFF);  // the same bias as the x87's
  const Wide fraction = bits & ((Wide{1} << 112) - 1);
  if (exponent == kMaxBiased) {
    if (fraction == 0) return Infinity(negative);
    return FromParts(negative, kMaxBiased,
                     kIntegerBit | kQuietBit | static_cast<std::uint64_t>(fraction >> 49));
  }
  if (exponent == 0 && fraction == 0) return Zero(negative);
  const Wide significand = exponent == 0 ? fraction : fraction | (Wide{1} << 112);
  return RoundAndPack(negative, exponent == 0 ? 1 : exponent, significand << 15);
#else
  return SoftExtended(static_cast<double>(v));
#endif
}

// For a normal d its reciprocal is found once (Moller and Granlund's, "Improved division by
// invariant integers"), and each quotient of normal values is then two multiplications and an
// exact correction, so that the quotient, its remainder and so its rounding are the division's.
class SoftExtended::Divisor {
 public:
  explicit constexpr Divisor(SoftExtended d) : d_(d), normal_(IsNormal(d)) {
    if (normal_) reciprocal_ = Reciprocal(d.significand_);
  }
  constexpr SoftExtended Divide(SoftExtended x) const {
    if (IsNormal(x)) {
      bool unusual = false;
      const Apart quotient = Over(PartsOf(x), unusual);
      if (!unusual) return PutTogether(quotient);
    }
    return SoftExtended::Divide(x, d_);
  }
  // x / d as the operations on values taken apart do it (unusual for a d that is not normal).
  [[gnu::always_inline]] constexpr Apart Over(Apart x, bool& unusual) const {
    unusual |= !normal_;
    return QuotientApart(x, PartsOf(d_), unusual, [this](std::uint64_t high, std::uint64_t low) {
      return DivideByReciprocal(high, low, d_.significand_, reciprocal_);
    });
  }

 private:
  SoftExtended d_;
  bool normal_;
  std::uint64_t reciprocal_ = 0;
};

constexpr SoftExtended::operator double() const {
  const std::uint64_t sign = static_cast<std::uint64_t>(is_negative()) << 63;
  if (IsNormal(*this)) {
    bool unusual = false;
    const double d = ToDouble(PartsOf(*this), unusual);
    if (!unusual) return d;
  }
  if (biased() == kMaxBiased) {
    const std::uint64_t fraction =
        (significand_ << 1) == 0 ? 0 : (significand_ >> 11) | (1ull << 51);
    return BitCast<double>(sign | (std::uint64_t{0x7FF} << 52) | (fraction & ((1ull << 52) - 1)));
  }
  if (significand_ == 0) return BitCast<double>(sign);
  const Unpacked x = Unpack();
  int exponent = x.exponent - kBias + 1023;
  int dropped = 11;    // of the 64 significand bits
  if (exponent < 1) {  // a denormal double: its last place is that of 2^-1074
    dropped += 1 - exponent;
    exponent = 1;
  }
  const Wide kept = ShiftRightJam(Wide{x.significand} << 64, dropped);
  auto fraction = static_cast<std::uint64_t>(kept >> 64);
  const auto rest = static_cast<std::uint64_t>(kept);
  if (rest > kIntegerBit || (rest == kIntegerBit && (fraction & 1))) ++fraction;
  if (fraction >> 53) {  // carried into the next power of two
    fraction >>= 1;
    ++exponent;
  }
  if ((fraction >> 52) == 0) exponent = 0;  // a denormal double, or zero
  if (exponent >= 0x7FF) return BitCast<double>(sign | (std::uint64_t{0x7FF} << 52));
  return BitCast<double>(sign | (static_cast<std::uint64_t>(exponent) << 52) |
                         (fraction & ((1ull << 52) - 1)));
}

inline SoftExtended::operator long double() const {
#if LDBL_MANT_DIG == 64
  long double v = 0;
  std::memcpy(&v, &significand_, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &sign_exponent_, 2);
  return v;
#elif LDBL_MANT_DIG == 113
  // The same bias; the integer bit is implicit, and denormals line up as they are.
  const Wide bits = (Wide{sign_exponent_} << 112) | (Wide{significand_ & ~kIntegerBit} << 49) |
                    (is_nan() ? Wide{1} << 111 : 0);
  long double v = 0;
  std::memcpy(&v, &bits, 16);
  return v;
#else
  return static_cast<double>(*this);
#endif
}

constexpr bool SoftExtended::RoundToInt32(std::int32_t& rounded) const {
  if (biased() == kMaxBiased) return false;
  if (significand_ == 0) {
    rounded = 0;
    return true;
  }
  const Unpacked x = Unpack();
  const int power = x.exponent - kBias;  // the value lies in [2^power, 2^(power+1))
  if (power >= 63) return false;
  if (power < -1) {  // below one half
    rounded = 0;
    return true;
  }
  const int fraction_bits = 63 - power;  // 1 ... 64
  std::uint64_t whole = fraction_bits == 64 ? 0 : x.significand >> fraction_bits;
  const std::uint64_t fraction = x.significand << (64 - fraction_bits);  // as 0.fraction
  if (fraction > kIntegerBit || (fraction == kIntegerBit && (whole & 1))) ++whole;
  if (whole > (x.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) return false;
  const auto magnitude = static_cast<std::int64_t>(whole);
  const std::int64_t value = x.negative ? -magnitude : magnitude;
  rounded = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace fourier

// The limits of the x87 format, as std::numeric_limits<long double> gives them on x86.
template <>
class std::numeric_limits<fourier::SoftExtended> {
  using T = fourier::SoftExtended;

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool is_iec559 = true;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr T min() { return T::FromBits(std::uint64_t{1} << 63, 1); }
  static constexpr T max() { return T::FromBits(~std::uint64_t{0}, 0x7FFE); }
  static constexpr T lowest() { return -max(); }
  static constexpr T epsilon() { return T::FromBits(std::uint64_t{1} << 63, 16383 - 63); }
  static constexpr T denorm_min() { return T::FromBits(1, 0); }
  static constexpr T infinity() { return T::FromBits(std::uint64_t{1} << 63, 0x7FFF); }
  static constexpr T quiet_NaN() { return T::FromBits(std::uint64_t{3} << 62, 0x7FFF); }
};
