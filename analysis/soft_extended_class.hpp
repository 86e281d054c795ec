// SoftExtended: the x87 80-bit extended format on integers, bit for bit, for processors without it:
// the class with its arithmetic. Include analysis/soft_extended.hpp, which completes it with its
// conversions to the built-in types, its divisor and its limits.
//
// The value and its bits are those of the x87: a 64-bit significand with its integer bit, a 15-bit
// exponent biased by 16383 and a sign; +, -, * and / round to nearest even at 64 bits, as the x87
// does with its precision control at 64 bits and every exception masked. Results below 2^-16382
// are denormals rounded at their own last place, results beyond the range are infinities, and the
// invalid operations (0/0, inf - inf, 0 * inf, inf/inf) give the x87's negative quiet NaN.
// Operands are taken as the program makes them: unnormals and pseudo-denormals, which no x87
// arithmetic produces, are read by their bits' plain value. A NaN operand yields a quiet NaN
// (the x87's choice between two NaN operands by their significands is not reproduced: the program
// only ever stores a NaN, which is run-time error 207 whatever its bits).
//
// Each operation on two finite normal operands whose result is normal takes a path without
// branches on the values (the operands ordered, aligned, normalised and rounded by selects and
// shifts); every other case takes the full path. Division by a divisor used many times goes
// through its reciprocal (Divisor).
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "analysis/bit_cast.hpp"

namespace fourier {
namespace detail {

// The processor's own division of a 128-bit number by a 64-bit one, where it has one (x86-64),
// for a quotient below 2^64.
#if defined(__x86_64__)
inline constexpr bool kDivisionInstruction = true;
inline void DivideByInstruction(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                std::uint64_t& quotient, std::uint64_t& remainder) {
  __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(d));
}
#else
inline constexpr bool kDivisionInstruction = false;
inline void DivideByInstruction(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t&,
                                std::uint64_t&) {}
#endif

}  // namespace detail

class SoftExtended {
 public:
  __extension__ typedef unsigned __int128 Wide;  // products and quotients of two significands
  __extension__ typedef __int128 SignedWide;

  constexpr SoftExtended() = default;  // +0

  // Exact for every integer up to 64 bits.
  template <std::integral I>
  constexpr SoftExtended(I i) {  // implicit, as the built-in types convert
    const bool negative = std::is_signed_v<I> && i < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    if (magnitude == 0) return;
    const int zeros = std::countl_zero(magnitude);
    *this = FromParts(negative, kBias + 63 - zeros, magnitude << zeros);
  }

  // Exact: every double is an extended value.
  constexpr SoftExtended(double d) {  // implicit, as the built-in conversion
    const auto bits = BitCast<std::uint64_t>(d);
    const bool negative = bits >> 63;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0x7FF) {
      *this = fraction == 0
                  ? Infinity(negative)
                  : FromParts(negative, kMaxBiased, kIntegerBit | kQuietBit | (fraction << 11));
    } else if (exponent != 0) {
      *this = FromParts(negative, exponent - 1023 + kBias, kIntegerBit | (fraction << 11));
    } else if (fraction != 0) {  // a denormal double is a normal extended value
      const int zeros = std::countl_zero(fraction);
      *this = FromParts(negative, kBias - 1011 - zeros, fraction << zeros);
    } else {
      *this = Zero(negative);
    }
  }

  // Rounded to nearest even where long double is wider (IEEE binary128), exact where it is the
  // x87 format or double.
  constexpr SoftExtended(long double v) {  // implicit, as the built-in conversion
    if (std::is_constant_evaluated()) {
      *this = FromLongDoubleArithmetic(v);
    } else {
      *this = FromLongDoubleBits(v);
    }
  }

  static constexpr SoftExtended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
    SoftExtended x;
    x.significand_ = significand;
    x.sign_exponent_ = sign_exponent;
    return x;
  }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }

  constexpr bool is_nan() const { return biased() == kMaxBiased && (significand_ << 1) != 0; }
  constexpr bool is_negative() const { return sign_exponent_ >> 15; }

  // Rounded to nearest even at 53 bits, as the x87 stores a double: denormal doubles below
  // 2^-1022, infinity beyond the range.
  explicit constexpr operator double() const;

  // Exact where long double is the x87 format or IEEE binary128.
  explicit operator long double() const;

  // Rounds to the nearest integer, ties to even; false (and `rounded` untouched) when the result
  // is outside 32 bits or the value is not a number.
  constexpr bool RoundToInt32(std::int32_t& rounded) const;

  friend constexpr SoftExtended operator-(SoftExtended x) {
    x.sign_exponent_ ^= 0x8000;
    return x;
  }
  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b); }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, -b); }
  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return Multiply(a, b); }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return Divide(a, b); }
  constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  // A finite normal value taken apart: its significand (integer bit set), biased exponent (1 ...
  // 0x7FFE) and sign. The operations on such values give the bits of SoftExtended's own whenever
  // their operands and result are normal, without a branch on the values; where a result is not
  // (zero, a denormal, beyond the range, or an operand that is not normal) they set `unusual` and
  // leave a value nobody is to use, and the caller computes it by SoftExtended's operations. For
  // loops that take their values apart once and keep them so; SoftExtended's own operations take
  // the same paths for their normal operands.
  struct Apart {
    std::uint64_t significand;
    int exponent;
    bool negative;
  };
  static constexpr Apart TakeApart(SoftExtended x, bool& unusual) {
    unusual |= !IsNormal(x);
    return PartsOf(x);
  }
  static constexpr SoftExtended PutTogether(Apart x) {
    return FromParts(x.negative, x.exponent, x.significand);
  }
  [[gnu::always_inline]] static constexpr Apart FromDouble(double d, bool& unusual) {
    const auto bits = BitCast<std::uint64_t>(d);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    unusual |= exponent == 0 || exponent == 0x7FF;  // zeros, denormals, infinities, NaNs
    return {kIntegerBit | (bits << 11), exponent - 1023 + kBias, (bits >> 63) != 0};
  }
  [[gnu::always_inline]] static constexpr double ToDouble(Apart x, bool& unusual) {
    // A normal double: the top 53 bits rounded to nearest even on the 11 below them.
    std::uint64_t fraction = x.significand >> 11;
    const std::uint64_t rest = x.significand & 0x7FF;
    fraction += (rest > 0x400) | ((rest == 0x400) & (fraction & 1));
    const std::uint64_t carried = fraction >> 53;  // into the next power of two
    const int exponent = x.exponent - kBias + 1023 + static_cast<int>(carried);
    unusual |= exponent < 1 || exponent > 0x7FE;
    return BitCast<double>((static_cast<std::uint64_t>(x.negative) << 63) |
                           (static_cast<std::uint64_t>(exponent & 0x7FF) << 52) |
                           ((fraction >> carried) & ((std::uint64_t{1} << 52) - 1)));
  }
  // magnitude * 2^unit, rounded to 64 bits, with the sign given: the value of an integer that
  // counts units (unusual for 0, or beyond the normal range).
  [[gnu::always_inline]] static constexpr Apart FromUnits(bool negative, Wide magnitude, int unit,
                                                          bool& unusual) {
    unusual |= magnitude == 0;
    const int zeros = LeadingZeros(magnitude | 1);
    return RoundApart(negative, unit + kBias + 127 - zeros, magnitude << zeros, unusual);
  }
  [[gnu::always_inline]] static constexpr Apart Times(Apart a, Apart b, bool& unusual) {
    // The product lies in [2^126, 2^128): normalised by a select.
    const Wide product = Wide{a.significand} * b.significand;
    const bool top = (product >> 127) != 0;
    return RoundApart(a.negative != b.negative, a.exponent + b.exponent - kBias + top,
                      top ? product : product << 1, unusual);
  }
  [[gnu::always_inline]] static constexpr Apart Plus(Apart a, Apart b, bool& unusual) {
    // The larger magnitude at bits 126 ... 63 and the smaller aligned under it, its bits
    // shifted out kept as a jam bit (beyond 127 places it is all jam), taken away by adding its
    // two's complement where the signs differ.
    const bool swap = Key(a) < Key(b);
    const Apart x = {swap ? b.significand : a.significand, swap ? b.exponent : a.exponent,
                     swap ? b.negative : a.negative};
    const std::uint64_t y = swap ? a.significand : b.significand;
    const int shift = std::min(x.exponent - (swap ? a.exponent : b.exponent), 127);
    const Wide smaller = Wide{y} << 63;
    const Wide lost = (smaller << 1) << (127 - shift);
    const Wide aligned = (smaller >> shift) | Wide{lost != 0};
    const Wide flip = -Wide{a.negative != b.negative};
    const Wide total = (Wide{x.significand} << 63) + ((aligned ^ flip) - flip);
    unusual |= total == 0;  // exact cancellation: +0
    const int zeros = LeadingZeros(total | 1);
    return RoundApart(x.negative, x.exponent + 1 - zeros, total << zeros, unusual);
  }

  // x / d for one d and many x, the same bits as the division (defined below).
  class Divisor;

  // The integer divisions beneath: the quotient and remainder of (high * 2^64 + low) / d for
  // high < d, by the processor's own division where it has one (x86-64) or by 128-bit integers.
  struct WideQuotient {
    std::uint64_t quotient, remainder;
  };
  static constexpr WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t d) {
    if constexpr (detail::kDivisionInstruction) {
      if (!std::is_constant_evaluated()) {
        WideQuotient q{};
        detail::DivideByInstruction(high, low, d, q.quotient, q.remainder);
        return q;
      }
    }
    const Wide numerator = (Wide{high} << 64) | low;
    return {static_cast<std::uint64_t>(numerator / d), static_cast<std::uint64_t>(numerator % d)};
  }

  // floor((2^128 - 1) / d) - 2^64 for d from 2^63 on: the reciprocal of Moller and Granlund.
  static constexpr std::uint64_t Reciprocal(std::uint64_t d) {
    return DivideWide(~d, ~std::uint64_t{0}, d).quotient;
  }

  // DivideWide by d from 2^63 on with its reciprocal: an estimate from one product and a
  // correction of at most two steps (taken by selects), exact.
  static constexpr WideQuotient DivideByReciprocal(std::uint64_t high, std::uint64_t low,
                                                   std::uint64_t d, std::uint64_t reciprocal) {
    const Wide estimate = Wide{reciprocal} * high + ((Wide{high} << 64) | low);
    auto quotient = static_cast<std::uint64_t>(estimate >> 64) + 1;
    auto remainder = low - quotient * d;
    const std::uint64_t over =
        -static_cast<std::uint64_t>(remainder > static_cast<std::uint64_t>(estimate));
    quotient += over;  // one less
    remainder += over & d;
    const std::uint64_t under = -static_cast<std::uint64_t>(remainder >= d);
    quotient -= under;  // one more
    remainder -= under & d;
    return {quotient, remainder};
  }

  // IEEE comparisons: -0 equals +0, a NaN is unordered with everything.
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    return (a <=> b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
    const Wide ma = a.Magnitude(), mb = b.Magnitude();
    if (ma == 0 && mb == 0) return std::partial_ordering::equivalent;
    const bool na = a.is_negative() && ma != 0, nb = b.is_negative() && mb != 0;
    if (na != nb) return na ? std::partial_ordering::less : std::partial_ordering::greater;
    return na ? mb <=> ma : ma <=> mb;
  }

 private:
  static constexpr int kBias = 16383;
  static constexpr int kMaxBiased = 0x7FFF;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

  // A finite nonzero value as sign, biased exponent and significand with its top bit set; the
  // biased exponent may lie at or below zero, for the significands of denormals.
  struct Unpacked {
    bool negative;
    int exponent;  // the value is significand * 2^(exponent - kBias - 63)
    std::uint64_t significand;
  };

  constexpr int biased() const { return sign_exponent_ & 0x7FFF; }
  constexpr bool is_infinite() const { return biased() == kMaxBiased && (significand_ << 1) == 0; }
  constexpr bool is_zero() const { return significand_ == 0 && biased() != kMaxBiased; }
  // The bits without the sign, ordered as the magnitudes are.
  constexpr Wide Magnitude() const {
    return (Wide{static_cast<std::uint64_t>(biased())} << 64) | significand_;
  }

  constexpr Unpacked Unpack() const {
    if (biased() != 0) return {is_negative(), biased(), significand_};
    const int zeros = std::countl_zero(significand_);  // a denormal: the exponent of 2^-16382
    return {is_negative(), 1 - zeros, significand_ << zeros};
  }

  static constexpr SoftExtended FromParts(bool negative, int biased, std::uint64_t significand) {
    return FromBits(significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                            static_cast<unsigned>(biased)));
  }
  static constexpr SoftExtended Zero(bool negative) { return FromParts(negative, 0, 0); }
  static constexpr SoftExtended Infinity(bool negative) {
    return FromParts(negative, kMaxBiased, kIntegerBit);
  }
  // What the x87 gives for an invalid operation: the negative quiet NaN "indefinite".
  static constexpr SoftExtended Indefinite() {
    return FromParts(true, kMaxBiased, kIntegerBit | kQuietBit);
  }
  static constexpr SoftExtended Quiet(SoftExtended nan) {
    nan.significand_ |= kIntegerBit | kQuietBit;
    return nan;
  }

  static constexpr int LeadingZeros(Wide x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    const bool none = high == 0;
    return std::countl_zero(none ? static_cast<std::uint64_t>(x) : high) + (none ? 64 : 0);
  }

  // A finite normal value: a biased exponent from 1 to 0x7FFE and its integer bit set.
  static constexpr bool IsNormal(SoftExtended x) {
    return static_cast<unsigned>(x.biased() - 1) < kMaxBiased - 1 && (x.significand_ >> 63) != 0;
  }

  // The magnitude of a value taken apart, ordered as the magnitudes are.
  static constexpr Wide Key(Apart x) {
    return (Wide{static_cast<std::uint32_t>(x.exponent)} << 64) | x.significand;
  }

  static constexpr Apart PartsOf(SoftExtended x) {
    return {x.significand_, x.biased(), x.is_negative()};
  }

  // x * 2^(exponent - kBias - 127) for x from 2^127 on, rounded to nearest even at 64 bits;
  // `unusual` is set when the result is not normal.
  [[gnu::always_inline]] static constexpr Apart RoundApart(bool negative, int exponent, Wide x,
                                                           bool& unusual) {
    auto significand = static_cast<std::uint64_t>(x >> 64);
    const auto rest = static_cast<std::uint64_t>(x);
    significand += (rest > kIntegerBit) | ((rest == kIntegerBit) & (significand & 1));
    const bool carried = significand == 0;  // out of the top: the next power of two
    significand |= static_cast<std::uint64_t>(carried) << 63;
    unusual |= exponent < 1 || exponent + carried >= kMaxBiased;
    return {significand, exponent + carried, negative};
  }

  // a / b for normal a and b, the quotient's 64 bits found by `divide` (a WideQuotient of its two
  // words by b's significand).
  template <typename DivideBy>
  [[gnu::always_inline]] static constexpr Apart QuotientApart(Apart a, Apart b, bool& unusual,
                                                              DivideBy divide) {
    const std::uint64_t x = a.significand, y = b.significand;
    // x / y lies in (1/2, 2): x 2^64 / y (x below y) or x 2^63 / y has 64 bits.
    const bool halved = x >= y;
    const WideQuotient q = divide(halved ? x >> 1 : x, halved ? x << 63 : 0);
    const int exponent = a.exponent - b.exponent + kBias - 1 + halved;
    // Round to nearest even on the remainder: above, at or below half of y.
    const std::uint64_t other = y - q.remainder;
    std::uint64_t significand =
        q.quotient + ((q.remainder > other) | ((q.remainder == other) & (q.quotient & 1)));
    const bool carried = significand == 0;
    significand |= static_cast<std::uint64_t>(carried) << 63;
    unusual |= exponent < 1 || exponent + carried >= kMaxBiased;
    return {significand, exponent + carried, a.negative != b.negative};
  }

  // x shifted right, with a 1 in the lowest bit when anything nonzero was shifted out: the bits
  // left keep the side of every rounding boundary the exact value lies on.
  static constexpr Wide ShiftRightJam(Wide x, int by) {
    if (by <= 0) return x;
    if (by >= 128) return x != 0;
    return (x >> by) | ((x << (128 - by)) != 0);
  }

  // Rounds the value x * 2^(exponent - kBias - 127), x nonzero (its lowest bit possibly a jam
  // bit), to nearest even at 64 bits: a denormal below 2^-16382, infinity beyond the range.
  static constexpr SoftExtended RoundAndPack(bool negative, int exponent, Wide x) {
    const int zeros = LeadingZeros(x);
    x <<= zeros;
    exponent -= zeros;
    if (exponent < 1) {
      x = ShiftRightJam(x, 1 - exponent);
      exponent = 1;
    }
    auto significand = static_cast<std::uint64_t>(x >> 64);
    const auto rest = static_cast<std::uint64_t>(x);
    if (rest > kIntegerBit || (rest == kIntegerBit && (significand & 1))) {
      if (++significand == 0) {  // carried out of the top: the next power of two
        significand = kIntegerBit;
        ++exponent;
      }
    }
    if (exponent >= kMaxBiased) return Infinity(negative);
    if ((significand & kIntegerBit) == 0) exponent = 0;  // a denormal, or zero
    return FromParts(negative, exponent, significand);
  }

  static constexpr SoftExtended Add(SoftExtended a, SoftExtended b) {
    if (IsNormal(a) && IsNormal(b)) {
      bool unusual = false;
      const Apart sum = Plus(PartsOf(a), PartsOf(b), unusual);
      if (!unusual) return PutTogether(sum);
    }
    return AddInFull(a, b);
  }

  // The full path: every class of operand and result.
  [[gnu::noinline]] static constexpr SoftExtended AddInFull(SoftExtended a, SoftExtended b) {
    if (a.is_nan()) return Quiet(a);
    if (b.is_nan()) return Quiet(b);
    if (a.is_infinite()) {
      return b.is_infinite() && a.is_negative() != b.is_negative() ? Indefinite() : a;
    }
    if (b.is_infinite()) return b;
    if (a.is_zero()) return b.is_zero() ? Zero(a.is_negative() && b.is_negative()) : b;
    if (b.is_zero()) return a;
    Unpacked x = a.Unpack(), y = b.Unpack();
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
      const Unpacked larger = y;
      y = x;
      x = larger;
    }
    // The larger at bits 126 ... 63, leaving a bit for the carry and 63 below for the smaller.
    const Wide larger = Wide{x.significand} << 63;
    const Wide smaller = ShiftRightJam(Wide{y.significand} << 63, x.exponent - y.exponent);
    if (x.negative == y.negative) return RoundAndPack(x.negative, x.exponent + 1, larger + smaller);
    const Wide difference = larger - smaller;
    if (difference == 0) return Zero(false);
    return RoundAndPack(x.negative, x.exponent + 1, difference);
  }

  static constexpr SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    if (IsNormal(a) && IsNormal(b)) {
      bool unusual = false;
      const Apart product = Times(PartsOf(a), PartsOf(b), unusual);
      if (!unusual) return PutTogether(product);
    }
    return MultiplyInFull(a, b);
  }

  // The full path: every class of operand and result.
  [[gnu::noinline]] static constexpr SoftExtended MultiplyInFull(SoftExtended a, SoftExtended b) {
    if (a.is_nan()) return Quiet(a);
    if (b.is_nan()) return Quiet(b);
    const bool negative = a.is_negative() != b.is_negative();
    if (a.is_infinite() || b.is_infinite()) {
      return a.is_zero() || b.is_zero() ? Indefinite() : Infinity(negative);
    }
    if (a.is_zero() || b.is_zero()) return Zero(negative);
    const Unpacked x = a.Unpack(), y = b.Unpack();
    const Wide product = Wide{x.significand} * y.significand;
    return RoundAndPack(negative, x.exponent + y.exponent - kBias + 1, product);
  }

  static constexpr SoftExtended Divide(SoftExtended a, SoftExtended b) {
    if (IsNormal(a) && IsNormal(b)) {
      bool unusual = false;
      const Apart quotient = QuotientApart(PartsOf(a), PartsOf(b), unusual,
                                           [&](std::uint64_t high, std::uint64_t low) {
                                             return DivideWide(high, low, b.significand_);
                                           });
      if (!unusual) return PutTogether(quotient);
    }
    return DivideInFull(a, b);
  }

  // The full path: every class of operand and result.
  [[gnu::noinline]] static constexpr SoftExtended DivideInFull(SoftExtended a, SoftExtended b) {
    if (a.is_nan()) return Quiet(a);
    if (b.is_nan()) return Quiet(b);
    const bool negative = a.is_negative() != b.is_negative();
    if (a.is_infinite()) return b.is_infinite() ? Indefinite() : Infinity(negative);
    if (b.is_infinite()) return Zero(negative);
    if (b.is_zero()) return a.is_zero() ? Indefinite() : Infinity(negative);
    if (a.is_zero()) return Zero(negative);
    const Unpacked x = a.Unpack(), y = b.Unpack();
    const Wide numerator = Wide{x.significand} << 64;
    const Wide quotient = numerator / y.significand;  // 64 or 65 bits
    const auto remainder = static_cast<std::uint64_t>(numerator % y.significand);
    const int exponent = x.exponent - y.exponent + kBias;
    if (quotient >> 64) {  // its lowest bit is the first one beyond the rounding place
      return RoundAndPack(negative, exponent, (quotient << 63) | (remainder != 0));
    }
    // 64 bits: the remainder tells whether the rest is below, at or above one half.
    const std::uint64_t other = y.significand - remainder;  // 2 * remainder >= divisor?
    const bool half = remainder >= other;
    const bool more = half ? remainder != other : remainder != 0;
    return RoundAndPack(negative, exponent - 1, (quotient << 64) | (Wide{half} << 63) | Wide{more});
  }

  // Exact arithmetic on long double (halving, doubling, taking off the integer part), for
  // literals in constant expressions. The sign of a zero cannot be seen there: -0.0L gives +0.
  static constexpr SoftExtended FromLongDoubleArithmetic(long double v);
  static SoftExtended FromLongDoubleBits(long double v);

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

}  // namespace fourier
