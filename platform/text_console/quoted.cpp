// Quoting of untrusted text for messages.
#include "platform/text_console/quoted.hpp"

#include "platform/text_console/utf8.hpp"

#include <cstdio>

namespace fourier {
namespace {

// The length of a well-formed UTF-8 character of U+00A0 or above at `at`, or 0.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t at) {
  const Utf8Character character = DecodeUtf8(text, at);
  return character.code_point >= 0xA0 ? character.length : 0;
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
