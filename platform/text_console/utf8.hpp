// UTF-8 as the program reads and writes it: one rule for every reader (keys, catalogues, quoted
// settings), well-formed characters only, and the bytes of a character written back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fourier {

// The number of bytes of the character a well-formed UTF-8 sequence starting with `lead` has: 1
// for ASCII, 2 to 4 for a lead byte; 0 for a byte no well-formed character starts with (a
// continuation byte, C0 and C1, which start only overlong forms, and F5 ... FF, which start only
// values beyond U+10FFFF).
constexpr std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` can be byte `index` (1 to 3) of a well-formed character that starts with
// `lead`: a continuation byte, and right after the lead only one that makes neither an overlong
// form (E0 80 B5 is no "5", E0 80 83 no Ctrl-C), nor a surrogate, nor a value beyond U+10FFFF.
constexpr bool Utf8Continues(unsigned char lead, std::size_t index, unsigned char byte) {
  unsigned char low = 0x80, high = 0xBF;
  if (index == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

// One decoded character: its code point and the number of bytes it took (0: none was there).
struct Utf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// The character at byte `at` of the text, or one of length 0 when the bytes there are no
// well-formed character (ill-formed, or cut short by the end of the text).
constexpr Utf8Character DecodeUtf8(std::string_view text, std::size_t at = 0) {
  if (at >= text.size()) return {};
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = Utf8Length(lead);
  if (length == 0 || text.size() - at < length) return {};
  char32_t code_point = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!Utf8Continues(lead, i, byte)) return {};
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  return {code_point, length};
}

// Whether the whole text is well-formed UTF-8.
constexpr bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = DecodeUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Calls visit(code_point) for each character of the text in turn, a byte that starts no
// well-formed character given as one '?': how a text is shown, whatever bytes it holds.
template <typename Visit>
constexpr void ForEachCharacter(std::string_view utf8, Visit visit) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8, at);
    visit(character.length == 0 ? U'?' : character.code_point);
    at += character.length == 0 ? 1 : character.length;
  }
}

// The number of characters of a text as ForEachCharacter gives them.
constexpr std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  ForEachCharacter(utf8, [&count](char32_t) { ++count; });
  return count;
}

// The UTF-8 bytes of a Unicode character (a scalar value: at most U+10FFFF, no surrogate).
std::string EncodeUtf8(char32_t code_point);

}  // namespace fourier
