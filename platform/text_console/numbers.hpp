// The console's number formats: the syntax of reals and integers read, and fixed-point output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fourier {

// The first token of a line: skips blanks and control characters, ends at the next one.
// Empty when the line has none.
std::string_view FirstToken(std::string_view line);

// [sign] digits [. digits] [(E|e) [sign] digits], with at least one digit or the point, the
// exponent at most 4998 and the value within the extended range (about 1.19e4932). "." reads
// as 0, and so does a magnitude below the smallest extended value (1e-4999, 1e-99999).
std::optional<long double> ParseReal(std::string_view token);

// [sign] digits, or [sign] $ hexadecimal digits; the value within 32 signed bits.
std::optional<std::int32_t> ParseInteger(std::string_view token);

// Fixed point with exactly `decimals` decimals, the last one rounded half-up on the exact binary
// value, right-aligned in `width` (a wider number takes the room it needs). The minus sign comes
// from the value before rounding: -0.001 with 2 decimals is "-0.00".
std::string FormatReal(long double value, int width, int decimals);
// FormatReal by the value's exact decimal digits from the C library, whatever the value (the
// way FormatReal takes where the value does not fit its integers; for the tests, which hold
// the two against each other).
std::string FormatRealByDigits(long double value, int width, int decimals);

}  // namespace fourier
