// The program's UTF-8 text in the codeset of the user's terminal, and the characters of the
// terminal's bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fourier {

// The codeset of the user's locale (LC_CTYPE), with a C, POSIX or plain ASCII locale taken as
// UTF-8 so that the texts still show.
std::string TerminalCodesetName();

// Converts the program's text (UTF-8) to the terminal's codeset, and Unicode characters to code
// page 866 (the keys' characters). A character the terminal's codeset lacks is written as '?'.
class Codeset {
 public:
  explicit Codeset(const std::string& terminal_codeset);

  // The text in the terminal's codeset: each character the codeset lacks, and each byte that
  // starts no well-formed UTF-8 character, as '?'. ASCII (the line end and the controls of the
  // program's own sequences among it) stays as it is.
  std::string FromUtf8(std::string_view utf8) const;
  // The bytes of one character in the terminal's codeset; "?" when it lacks it.
  std::string Encode(char32_t code_point) const;

  // The code page 866 byte of a Unicode character, or -1 when the code page lacks it.
  int ToCp866(char32_t code_point) const;

  bool terminal_is_utf8() const { return terminal_is_utf8_; }
  // For a single-byte terminal codeset: the Unicode character of each byte it sends.
  char32_t UnicodeOfTerminalByte(unsigned char byte) const { return terminal_bytes_[byte]; }

 private:
  // The characters the codeset has, with their bytes, for a terminal codeset other than UTF-8.
  void ConvertForTerminal(const std::string& terminal_codeset);

  std::array<char32_t, 256> terminal_bytes_{};          // terminal byte → Unicode
  std::unordered_map<char32_t, std::string> terminal_;  // Unicode → terminal bytes (not UTF-8)
  bool terminal_is_utf8_ = true;
};

}  // namespace fourier
