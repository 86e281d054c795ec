// Quoting of untrusted text for messages.
#include "platform/text_console/quoted.hpp"

#include "platform/text_console/utf8.hpp"

#include <cstdio>

namespace fourier {
namespace {

// The bidirectional controls: they reorder the text around them (U+202E shows "exe.txt" for
// "txt.exe"), so a message could show a name other than the one it quotes.
bool IsBidirectionalControl(char32_t code_point) {
  return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

// The length of a well-formed UTF-8 character of U+00A0 or above that is no bidirectional
// control at `at`, or 0.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t at) {
  const Utf8Character character = DecodeUtf8(text, at);
  const bool printable =
      character.code_point >= 0xA0 && !IsBidirectionalControl(character.code_point);
  return printable ? character.length : 0;
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\\') {
      out += "\\\\";
      ++at;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++at;
    } else if (const std::size_t length = byte >= 0x80 ? PrintableUtf8Length(text, at) : 0) {
      out.append(text, at, length);
      at += length;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
      ++at;
    }
  }
  return out + "'";
}

}  // namespace fourier
