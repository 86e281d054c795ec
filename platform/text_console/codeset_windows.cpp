// The terminal's codeset on Windows, and conversions to other codesets with Windows' code pages.
#include <windows.h>

#include <cctype>
#include <string_view>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/codeset_conversion.hpp"

namespace fourier {
namespace {

constexpr UINT kNoCodePage = 0;

std::string UpperCase(std::string_view name) {
  std::string upper;
  for (const char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The Windows code page of a codeset's name: CP<number>, WINDOWS-<number>, IBM<number>, or one of
// the names below; kNoCodePage for any other.
UINT CodePageOf(const std::string& codeset) {
  struct Named {
    std::string_view name;
    UINT code_page;
  };
  static constexpr Named kNamed[] = {
      {"UTF-8", CP_UTF8},    {"UTF8", CP_UTF8},     {"KOI8-R", 20866},   {"KOI8-U", 21866},
      {"ISO-8859-5", 28595}, {"ISO-8859-1", 28591}, {"US-ASCII", 20127}, {"ASCII", 20127},
  };
  const std::string upper = UpperCase(codeset);
  for (const Named& named : kNamed) {
    if (upper == named.name) return named.code_page;
  }
  for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM"}) {
    if (upper.rfind(prefix, 0) != 0 || upper.size() == prefix.size()) continue;
    UINT number = 0;
    for (const char c : upper.substr(prefix.size())) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || number > 100000) return kNoCodePage;
      number = number * 10 + static_cast<UINT>(c - '0');
    }
    return IsValidCodePage(number) ? number : kNoCodePage;
  }
  return kNoCodePage;
}

// The UTF-16 of one byte in a code page; empty when the byte is no character there by itself.
std::wstring Utf16OfByte(UINT code_page, unsigned char byte) {
  const char in = static_cast<char>(byte);
  wchar_t out[4];
  const int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
  return std::wstring(out, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The UTF-16 of a Unicode character: one unit, or a surrogate pair above U+FFFF.
std::wstring Utf16Of(char32_t code_point) {
  if (code_point < 0x10000) return std::wstring(1, static_cast<wchar_t>(code_point));
  const char32_t above = code_point - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (above >> 10)),
          static_cast<wchar_t>(0xDC00 + (above & 0x3FF))};
}

}  // namespace

struct CodesetConversion::Converters {
  UINT code_page;
};

CodesetConversion::CodesetConversion(const std::string& codeset)
    : converters_(std::make_unique<Converters>(Converters{CodePageOf(codeset)})) {}

CodesetConversion::~CodesetConversion() = default;

std::string CodesetConversion::FromUnicode(char32_t code_point) const {
  const UINT code_page = converters_->code_page;
  if (code_page == kNoCodePage) return {};
  const std::wstring character = Utf16Of(code_point);
  char out[8];
  BOOL defaulted = FALSE;
  // UTF-8 takes no "default character" argument: every character has its bytes there.
  BOOL* const defaulted_out = code_page == CP_UTF8 ? nullptr : &defaulted;
  const int length = WideCharToMultiByte(code_page, code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS,
                                         character.data(), static_cast<int>(character.size()), out,
                                         sizeof out, nullptr, defaulted_out);
  if (length <= 0 || defaulted) return {};
  return std::string(out, static_cast<std::size_t>(length));
}

char32_t CodesetConversion::UnicodeOfByte(unsigned char byte) const {
  if (converters_->code_page == kNoCodePage) return 0;
  const std::wstring character = Utf16OfByte(converters_->code_page, byte);
  return character.size() == 1 ? static_cast<char32_t>(character[0]) : 0;
}

// A Windows program is given its text as UTF-16 by the console and as UTF-8 through pipes and
// files, whatever the console's code page.
std::string TerminalCodesetName() {
  return "UTF-8";
}

}  // namespace fourier
