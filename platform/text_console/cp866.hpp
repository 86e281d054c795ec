// Code page 866 texts: the program keeps its Russian texts in the console's own code page. Its
// table to Unicode is the program's own, so that neither the program nor its build tools need a
// code page module of the C library (cross toolchains' sysroots and small containers have none).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/text_console/utf8.hpp"

namespace fourier {

// The upper half of code page 866 in Unicode.
inline constexpr std::array<char16_t, 128> kCp866UpperHalf = {
    // 0x80-0xAF: А ... Я, а ... п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0-0xDF: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xFF: р ... я, Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The Unicode character of a code page 866 byte: ASCII (and its control characters) below 0x80.
constexpr char32_t UnicodeOfCp866(unsigned char byte) {
  return byte < 0x80 ? static_cast<char32_t>(byte) : kCp866UpperHalf[byte - 0x80];
}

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
  // Implicit on purpose: a literal is a Cp866Text wherever one is wanted.
  consteval Cp866Text(const char (&utf8)[N]) {
    const std::string_view text(utf8, N - 1);
    for (std::size_t in = 0; in < text.size();) {
      const Utf8Character character = DecodeUtf8(text, in);
      if (character.length == 0) throw "only ASCII and Cyrillic letters";
      bytes_[size_++] = static_cast<char>(FromLetter(character.code_point));
      in += character.length;
    }
  }

  constexpr std::string_view view() const { return {bytes_, size_}; }
  constexpr operator std::string_view() const { return view(); }  // implicit, as a literal is

 private:
  static consteval int FromLetter(char32_t code_point) {
    const int byte = Cp866OfLetter(code_point);
    if (byte < 0) throw "only ASCII and Cyrillic letters";
    return byte;
  }

  char bytes_[N] = {};
  std::size_t size_ = 0;
};

}  // namespace fourier
