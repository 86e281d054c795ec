// Real: the 48-bit stored real of the program, and the extended arithmetic around it.
//
// Every stored real has a 40-bit significand (39 stored fraction bits and a hidden bit) and a
// range of 2^-128 ... (2 - 2^-39) * 2^126. Expressions are evaluated in Extended and rounded to
// Real only where a value is stored or passed on, so the rounding points stay visible in the code:
// a Real is made from an Extended only by Real::Store, and read only by value().
//
// Bit-exact results need the x87 80-bit extended format (long double on x86 and x86-64); on
// other targets the program builds and runs with long double as it is there.
#pragma once

#include <cstdint>

#include "platform/runtime.hpp"

namespace fourier {

// Extended precision: the x87 80-bit format, 64-bit significand, round to nearest even.
using Extended = long double;

class Real {
 public:
  constexpr Real() = default;  // zero

  // Rounds to the nearest value of storage precision, ties away from zero. A magnitude below
  // the range becomes 0; one that rounds above it is run-time error 205, a NaN is error 207.
  static Real Store(Extended x, CodeSite site = {});

  constexpr Extended value() const { return value_; }

  friend constexpr bool operator==(Real, Real) = default;

 private:
  explicit constexpr Real(Extended exact) : value_(exact) {}

  Extended value_ = 0;
};

inline constexpr int kRealSignificandBits = 40;
inline constexpr int kRealMinExponent = -128;  // smallest magnitude: 2^-128
inline constexpr int kRealMaxExponent = 126;   // largest magnitude: (2 - 2^-39) * 2^126

// Rounds to the nearest integer, ties to even. A result outside the 32-bit range (or a NaN)
// is run-time error 207.
std::int32_t Round(Extended x, CodeSite site = {});

}  // namespace fourier
