// Code page tables: code page 866 to Unicode from the program's own table, to other terminal
// codesets built once with the system's converter.
#include "platform/text_console/codeset.hpp"

#include "platform/text_console/codeset_conversion.hpp"
#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace fourier {
namespace {

bool IsUtf8(const std::string& name) {
  return name == "UTF-8" || name == "utf8" || name == "UTF8";
}

}  // namespace

Codeset::Codeset(const std::string& terminal_codeset)
    : terminal_is_utf8_(IsUtf8(terminal_codeset)) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    unicode_[code] = UnicodeOfCp866(code);
    terminal_bytes_[code] = static_cast<char32_t>(byte);
    terminal_[code] =
        byte < 0x80 ? std::string(1, static_cast<char>(byte)) : EncodeUtf8(unicode_[code]);
  }
  // A UTF-8 terminal needs only the program's own table; the system's converter (and the code
  // page modules iconv loads) serves the other codesets.
  if (!terminal_is_utf8_) ConvertForTerminal(terminal_codeset);
}

void Codeset::ConvertForTerminal(const std::string& terminal_codeset) {
  const CodesetConversion conversion(terminal_codeset);
  for (int byte = 0x80; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    std::string converted = conversion.FromCp866(code);
    terminal_[code] = converted.empty() ? std::string(1, '?') : std::move(converted);
    terminal_bytes_[code] = conversion.UnicodeOfByte(code);
  }
}

std::string Codeset::FromCp866(std::string_view cp866) const {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (const char c : cp866) out += terminal_[static_cast<unsigned char>(c)];
  return out;
}

int Codeset::ToCp866(char32_t code_point) const {
  if (code_point < 0x80) return static_cast<int>(code_point);
  const auto* found = std::find(unicode_.begin() + 0x80, unicode_.end(), code_point);
  return found == unicode_.end() ? -1 : static_cast<int>(found - unicode_.begin());
}

}  // namespace fourier
