// Code page tables: code page 866 to Unicode from the program's own table, to other terminal
// codesets built once with iconv.
#include "platform/text_console/codeset.hpp"

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace fourier {
namespace {

// One iconv conversion, opened once and used for one character at a time.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The bytes of one converted character; empty when it has none in the target.
  std::string Convert(std::string_view in) const {
    if (!ok()) return {};
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    std::string input(in);
    char out[16];
    char* in_ptr = input.data();
    size_t in_left = input.size();
    char* out_ptr = out;
    size_t out_left = sizeof out;
    const size_t result = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    if (result == static_cast<size_t>(-1) || in_left != 0) return {};
    return std::string(out, out_ptr);
  }

  // The Unicode character of one byte, for a converter to UTF-32LE; 0 when it has none.
  char32_t ToUnicode(unsigned char byte) const {
    const std::string utf32 = Convert(std::string(1, static_cast<char>(byte)));
    if (utf32.size() != 4) return 0;
    char32_t code_point = 0;
    for (int i = 3; i >= 0; --i) {
      code_point = (code_point << 8) | static_cast<unsigned char>(utf32[i]);
    }
    return code_point;
  }

 private:
  // iconv_open reports failure as the descriptor (iconv_t)-1, an integer cast to a pointer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

bool IsUtf8(const std::string& name) {
  return name == "UTF-8" || name == "utf8" || name == "UTF8";
}

}  // namespace

std::string TerminalCodesetName() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
      std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0 ||
      *codeset == '\0') {
    return "UTF-8";
  }
  return codeset;
}

Codeset::Codeset(const std::string& terminal_codeset)
    : terminal_is_utf8_(IsUtf8(terminal_codeset)) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    unicode_[code] = UnicodeOfCp866(code);
    terminal_bytes_[code] = static_cast<char32_t>(byte);
    terminal_[code] =
        byte < 0x80 ? std::string(1, static_cast<char>(byte)) : EncodeUtf8(unicode_[code]);
  }
  // A UTF-8 terminal needs only the program's own table; iconv (and the code page modules it
  // loads) serves the other codesets.
  if (!terminal_is_utf8_) ConvertForTerminal(terminal_codeset);
}

void Codeset::ConvertForTerminal(const std::string& terminal_codeset) {
  const Converter cp866_to_terminal(terminal_codeset.c_str(), "CP866");
  const Converter terminal_to_unicode("UTF-32LE", terminal_codeset.c_str());
  for (int byte = 0x80; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    std::string converted = cp866_to_terminal.Convert(std::string(1, static_cast<char>(byte)));
    terminal_[code] = converted.empty() ? std::string(1, '?') : std::move(converted);
    terminal_bytes_[code] = terminal_to_unicode.ToUnicode(code);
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
