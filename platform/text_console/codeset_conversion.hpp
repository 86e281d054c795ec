// The system's conversion between Unicode and a terminal's codeset, one character at a
// time: iconv on POSIX systems, the code pages of Windows there.
#pragma once

#include <memory>
#include <string>

namespace fourier {

class CodesetConversion {
 public:
  // For the codeset of that name; one the system does not know converts nothing.
  explicit CodesetConversion(const std::string& codeset);
  ~CodesetConversion();
  CodesetConversion(const CodesetConversion&) = delete;
  CodesetConversion& operator=(const CodesetConversion&) = delete;

  // The codeset's bytes of a Unicode character; empty when the codeset lacks it.
  std::string FromUnicode(char32_t code_point) const;

  // The Unicode character of one byte of the codeset; 0 when the byte is no character alone.
  char32_t UnicodeOfByte(unsigned char byte) const;

 private:
  struct Converters;
  std::unique_ptr<Converters> converters_;
};

}  // namespace fourier
