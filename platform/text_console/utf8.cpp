// The bytes of a character in UTF-8.
#include "platform/text_console/utf8.hpp"

namespace fourier {

std::string EncodeUtf8(char32_t code_point) {
  // The lead byte is not masked: the ascending range tests below keep its shifted bits within the
  // room its prefix leaves.
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  const auto continuation = [](char32_t bits) { return static_cast<char>(0x80 | (bits & 0x3F)); };
  if (code_point < 0x80) return std::string(1, byte(code_point));
  if (code_point < 0x800) return {byte(0xC0 | (code_point >> 6)), continuation(code_point)};
  if (code_point < 0x10000) {
    // U+20AC gives E2 82 AC: the top four bits are 2, the next six 0x02, the last six 0x2C.
    return {byte(0xE0 | (code_point >> 12)), continuation(code_point >> 6),
            continuation(code_point)};
  }
  return {byte(0xF0 | (code_point >> 18)), continuation(code_point >> 12),
          continuation(code_point >> 6), continuation(code_point)};
}

}  // namespace fourier
