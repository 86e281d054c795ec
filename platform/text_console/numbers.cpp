// The real and integer syntax of the lines read, and fixed-point output with a field width.
#include "platform/text_console/numbers.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fourier {
namespace {

constexpr int kLargestExponent = 4998;

bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a run of digits at `at`; returns them (possibly empty).
std::string_view Digits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return text.substr(start, at - start);
}

// The exponent's value. A positive one beyond the largest is no number; a negative one beyond it
// only makes the value smaller still, and is capped where every value it can give underflows
// to 0 (a line holds fewer digits than the cap), so that a long run of digits cannot overflow.
std::optional<int> ParseExponent(std::string_view text, std::size_t& at) {
  constexpr int kUnderflowingExponent = 99999;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::string_view digits = Digits(text, at);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (const char d : digits) {
    value = std::min(value * 10 + (d - '0'), kUnderflowingExponent);
    if (!negative && value > kLargestExponent) return std::nullopt;
  }
  return negative ? -value : value;
}

#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_INT128__)
// FormatReal on the value's 64-bit significand M and exponent E (the value is M 2^E): with
// D = 10^decimals, M D 2^E rounded half-up is the number of hundredths (for two decimals), found
// exactly in 128 bits where M D 2^E fits them; false, and nothing written, where it does not.
bool FormatRealOnIntegers(long double value, int width, int decimals, std::string& text) {
  constexpr int kMostDecimals = 4;  // D < 2^14, so M D < 2^78
  if (!std::isfinite(value) || decimals < 0 || decimals > kMostDecimals) return false;
  __extension__ typedef unsigned __int128 Wide;
  const bool negative = value < 0;
  int exponent = 0;
  const long double fraction = std::frexp(negative ? -value : value, &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  exponent -= 64;
  Wide scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  const Wide scaled = Wide{significand} * scale;
  constexpr int kLargestShiftUp = 128 - 78;
  if (exponent > kLargestShiftUp - 1) return false;
  Wide units = 0;
  if (exponent >= 0) {
    units = scaled << exponent;
  } else if (exponent > -128) {
    const int shift = -exponent;
    const Wide below = scaled & ((Wide{1} << shift) - 1);
    units = (scaled >> shift) + (below >= (Wide{1} << (shift - 1)) ? 1 : 0);
  }  // else far below one unit and below its half: 0
  // The digits from the last decimal up, at least one before the point.
  char digits[48];
  int count = 0;
  for (int place = 0; units != 0 || place <= decimals; ++place) {
    if (place == decimals && decimals > 0) digits[count++] = '.';
    digits[count++] = static_cast<char>('0' + static_cast<int>(units % 10));
    units /= 10;
  }
  if (negative) digits[count++] = '-';
  std::reverse(digits, digits + count);
  text.assign(digits, static_cast<std::size_t>(count));
  if (count < width) text.insert(0, static_cast<std::size_t>(width - count), ' ');
  return true;
}
#else
bool FormatRealOnIntegers(long double, int, int, std::string&) {
  return false;
}
#endif

}  // namespace

std::string_view FirstToken(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsSeparator(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSeparator(line[end])) ++end;
  return line.substr(start, end - start);
}

std::optional<long double> ParseReal(std::string_view token) {
  std::size_t at = 0;
  const bool negative = at < token.size() && token[at] == '-';
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
  const std::string_view whole = Digits(token, at);
  const bool point = at < token.size() && token[at] == '.';
  if (point) ++at;
  const std::string_view fraction = point ? Digits(token, at) : std::string_view{};
  if (whole.empty() && !point) return std::nullopt;
  int exponent = 0;
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    const std::optional<int> parsed = ParseExponent(token, ++at);
    if (!parsed) return std::nullopt;
    exponent = *parsed;
  }
  if (at != token.size()) return std::nullopt;

  // A canonical form that strtold reads in any locale and rounds correctly.
  std::string canonical = negative ? "-" : "";
  canonical += whole.empty() ? std::string_view("0") : whole;
  canonical += '.';
  canonical += fraction.empty() ? std::string_view("0") : fraction;
  canonical += 'e' + std::to_string(exponent);
  // A magnitude beyond the extended range is no number; one below its smallest value
  // underflows to 0, as the extended format itself would have it.
  const long double value = std::strtold(canonical.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ParseInteger(std::string_view token) {
  std::size_t at = 0;
  const bool negative = at < token.size() && token[at] == '-';
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
  const bool hex = at < token.size() && token[at] == '$';
  if (hex) ++at;
  if (at == token.size()) return std::nullopt;
  const int base = hex ? 16 : 10;
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (; at < token.size(); ++at) {
    const int digit = hex ? HexValue(token[at]) : (IsDigit(token[at]) ? token[at] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string FormatRealByDigits(long double value, int width, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
  const bool negative = value < 0;
  // All the digits of the binary value, so that rounding looks at the exact value.
  constexpr int kExactDigits = 200;
  const long double magnitude = negative ? -value : value;
  const int length = std::snprintf(nullptr, 0, "%.*Lf", kExactDigits, magnitude);
  std::vector<char> exact(static_cast<std::size_t>(length) + 1);
  std::snprintf(exact.data(), exact.size(), "%.*Lf", kExactDigits, magnitude);

  std::string digits(exact.data(), exact.size() - 1 - kExactDigits + decimals);
  if (decimals == 0) digits.pop_back();  // no point without decimals
  const char next = exact[exact.size() - 1 - kExactDigits + decimals];
  if (next >= '5') {  // half-up: carry through the nines
    std::size_t i = digits.size();
    while (i > 0) {
      char& d = digits[--i];
      if (d == '.') continue;
      if (d != '9') {
        ++d;
        break;
      }
      d = '0';
      if (i == 0) digits.insert(digits.begin(), '1');
    }
  }
  std::string text = (negative ? "-" : "") + digits;
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string FormatReal(long double value, int width, int decimals) {
  std::string text;
  if (FormatRealOnIntegers(value, width, decimals, text)) return text;
  return FormatRealByDigits(value, width, decimals);
}

}  // namespace fourier
