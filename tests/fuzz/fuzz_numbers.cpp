// Fuzz target: a line into a number. A real read and written out reads back to the same Real;
// an integer to the same integer; a decimal integer is the same number as a real.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/real.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/text_console/numbers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fourier;
  static fuzz::QuietReports quiet;
  SetRunErrorSink(&quiet);
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string_view token = FirstToken(line);
  for (const char c : token) fuzz::Check(static_cast<unsigned char>(c) > ' ');

  if (const std::optional<long double> real = ParseReal(token)) {
    try {
      const Real stored = Real::Store(*real);
      char text[64];
      std::snprintf(text, sizeof text, "%.25Le", stored.value());
      const std::optional<long double> again = ParseReal(text);
      fuzz::Check(again.has_value());
      fuzz::Check(Real::Store(*again) == stored);
      const std::string formatted = FormatReal(stored.value(), 7, 2);
      fuzz::Check(formatted.size() >= 7 && formatted[formatted.size() - 3] == '.');
    } catch (const ProgramExit& exit) {
      fuzz::Check(exit.code == 205);  // beyond the Real range
    }
  }
  if (const std::optional<std::int32_t> integer = ParseInteger(token)) {
    fuzz::Check(ParseInteger(std::to_string(*integer)) == integer);
    if (token.find('$') == std::string_view::npos) {
      const std::optional<long double> as_real = ParseReal(token);
      fuzz::Check(as_real.has_value() && *as_real == static_cast<long double>(*integer));
    }
  }
  return 0;
}
