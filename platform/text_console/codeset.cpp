// The terminal's codeset: UTF-8 as it is, another codeset by a table of the characters it has,
// built once with the system's converter.
#include "platform/text_console/codeset.hpp"

#include "platform/text_console/codeset_conversion.hpp"
#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"

#include <algorithm>
#include <utility>

namespace fourier {
namespace {

bool IsUtf8(const std::string& name) {
  return name == "UTF-8" || name == "utf8" || name == "UTF8";
}

// The characters a codeset other than UTF-8 is asked for beyond its own bytes (which are all a
// single-byte codeset has): the letters of the European scripts, code page 866's signs, the
// dashes, quotes and arrows. A multi-byte codeset's other characters are written as '?'.
constexpr std::pair<char32_t, char32_t> kAskedRanges[] = {
    {0x00A0, 0x024F},  // Latin-1 and the Latin extensions
    {0x0370, 0x03FF},  // Greek
    {0x0400, 0x04FF},  // Cyrillic
    {0x2010, 0x2027},  // dashes, quotes, the bullet and the ellipsis
    {0x2190, 0x2193},  // the arrows
};

}  // namespace

Codeset::Codeset(const std::string& terminal_codeset)
    : terminal_is_utf8_(IsUtf8(terminal_codeset)) {
  for (int byte = 0; byte < 256; ++byte) terminal_bytes_[byte] = static_cast<char32_t>(byte);
  // A UTF-8 terminal needs no table; the system's converter (and the code page modules iconv
  // loads) serves the other codesets.
  if (!terminal_is_utf8_) ConvertForTerminal(terminal_codeset);
}

void Codeset::ConvertForTerminal(const std::string& terminal_codeset) {
  const CodesetConversion conversion(terminal_codeset);
  const auto ask = [&](char32_t code_point) {
    if (code_point < 0x80 || terminal_.count(code_point) != 0) return;
    std::string bytes = conversion.FromUnicode(code_point);
    if (!bytes.empty()) terminal_.emplace(code_point, std::move(bytes));
  };
  for (int byte = 0x80; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    terminal_bytes_[code] = conversion.UnicodeOfByte(code);
    if (terminal_bytes_[code] != 0) ask(terminal_bytes_[code]);
  }
  for (const char16_t sign : kCp866UpperHalf) ask(sign);
  for (const auto& [first, last] : kAskedRanges) {
    for (char32_t code_point = first; code_point <= last; ++code_point) ask(code_point);
  }
}

std::string Codeset::Encode(char32_t code_point) const {
  if (code_point < 0x80) return std::string(1, static_cast<char>(code_point));
  if (terminal_is_utf8_) return EncodeUtf8(code_point);
  const auto found = terminal_.find(code_point);
  return found == terminal_.end() ? std::string(1, '?') : found->second;
}

std::string Codeset::FromUtf8(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8, at);
    if (character.length == 0) {
      out += '?';
      ++at;
      continue;
    }
    out += Encode(character.code_point);
    at += character.length;
  }
  return out;
}

int Codeset::ToCp866(char32_t code_point) const {
  if (code_point < 0x80) return static_cast<int>(code_point);
  const auto* found = std::find(kCp866UpperHalf.begin(), kCp866UpperHalf.end(), code_point);
  return found == kCp866UpperHalf.end() ? -1
                                        : static_cast<int>(found - kCp866UpperHalf.begin()) + 0x80;
}

}  // namespace fourier
