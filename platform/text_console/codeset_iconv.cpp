// The terminal's codeset from the locale, and conversions to it with iconv.
#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <string_view>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/codeset_conversion.hpp"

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

}  // namespace

struct CodesetConversion::Converters {
  explicit Converters(const std::string& codeset)
      : from_unicode(codeset.c_str(), "UTF-32LE"), to_unicode("UTF-32LE", codeset.c_str()) {}
  Converter from_unicode;
  Converter to_unicode;
};

CodesetConversion::CodesetConversion(const std::string& codeset)
    : converters_(std::make_unique<Converters>(codeset)) {}

CodesetConversion::~CodesetConversion() = default;

std::string CodesetConversion::FromUnicode(char32_t code_point) const {
  std::string utf32;
  for (int i = 0; i < 4; ++i) utf32 += static_cast<char>((code_point >> (8 * i)) & 0xFF);
  return converters_->from_unicode.Convert(utf32);
}

char32_t CodesetConversion::UnicodeOfByte(unsigned char byte) const {
  return converters_->to_unicode.ToUnicode(byte);
}

std::string TerminalCodesetName() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
      std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0 ||
      *codeset == '\0') {
    return "UTF-8";
  }
  return codeset;
}

}  // namespace fourier
