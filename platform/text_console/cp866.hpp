// Code page 866 texts: the program keeps its Russian texts in the console's own code page.
#pragma once

#include <cstddef>
#include <string_view>

namespace fourier {

// The code page 866 byte of a Russian letter (Ё and ё included) or of an ASCII character; -1 for
// any other Unicode character.
constexpr int Cp866OfLetter(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (code_point >= 0x410 && code_point <= 0x42F) return code_point - 0x410 + 0x80;  // А..Я
  if (code_point >= 0x430 && code_point <= 0x43F) return code_point - 0x430 + 0xA0;  // а..п
  if (code_point >= 0x440 && code_point <= 0x44F) return code_point - 0x440 + 0xE0;  // р..я
  if (code_point == 0x401) return 0xF0;                                              // Ё
  if (code_point == 0x451) return 0xF1;                                              // ё
  return -1;
}

// A text written in the source as UTF-8 and held as code page 866 bytes, converted at compile
// time. Only ASCII and the Russian alphabet (with Ё and ё) are accepted: anything else does
// not compile.
template <std::size_t N>
class Cp866Text {
 public:
  consteval Cp866Text(const char (&utf8)[N]) {  // NOLINT: implicit on purpose, for literals
    std::size_t in = 0;
    while (in + 1 < N) {
      const auto lead = static_cast<unsigned char>(utf8[in]);
      if (lead < 0x80) {
        bytes_[size_++] = static_cast<char>(lead);
        in += 1;
        continue;
      }
      if ((lead & 0xE0) != 0xC0 || in + 2 >= N) throw "only ASCII and Cyrillic letters";
      const auto next = static_cast<unsigned char>(utf8[in + 1]);
      bytes_[size_++] = static_cast<char>(FromCyrillic(((lead & 0x1Fu) << 6) | (next & 0x3Fu)));
      in += 2;
    }
  }

  constexpr std::string_view view() const { return {bytes_, size_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

 private:
  static consteval unsigned FromCyrillic(unsigned code_point) {
    const int byte = Cp866OfLetter(code_point);
    if (byte < 0x80) throw "only ASCII and Cyrillic letters";
    return static_cast<unsigned>(byte);
  }

  char bytes_[N] = {};
  std::size_t size_ = 0;
};

}  // namespace fourier
