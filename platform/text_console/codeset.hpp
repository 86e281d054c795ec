// Conversion between code page 866 and the codeset of the user's terminal.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fourier {

// The codeset of the user's locale (LC_CTYPE), with a C, POSIX or plain ASCII locale taken as
// UTF-8 so that the Russian texts still show.
std::string TerminalCodesetName();

// Converts code page 866 text to the terminal's codeset and Unicode characters back to code
// page 866. Characters the terminal's codeset lacks are written as '?'.
class Codeset {
 public:
  explicit Codeset(const std::string& terminal_codeset);

  std::string FromCp866(std::string_view cp866) const;

  // The code page 866 byte of a Unicode character, or -1 when the code page lacks it.
  int ToCp866(char32_t code_point) const;

  // The Unicode character of a code page 866 byte.
  char32_t UnicodeOf(unsigned char cp866) const { return unicode_[cp866]; }

  bool terminal_is_utf8() const { return terminal_is_utf8_; }
  // For a single-byte terminal codeset: the Unicode character of each byte it sends.
  char32_t UnicodeOfTerminalByte(unsigned char byte) const { return terminal_bytes_[byte]; }

 private:
  // The bytes 0x80 ... 0xFF both ways for a terminal codeset other than UTF-8.
  void ConvertForTerminal(const std::string& terminal_codeset);

  std::array<char32_t, 256> unicode_{};         // code page 866 → Unicode
  std::array<std::string, 256> terminal_{};     // code page 866 → terminal bytes
  std::array<char32_t, 256> terminal_bytes_{};  // terminal byte → Unicode (single-byte codesets)
  bool terminal_is_utf8_ = true;
};

}  // namespace fourier
