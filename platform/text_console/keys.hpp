// Keys: what the console reads, decoded from the bytes a terminal or a pipe sends.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/text_console/codeset.hpp"

namespace fourier {

struct Key {
  enum class Kind : std::uint8_t {
    kChar,    // a character: code is its code page 866 byte (control keys below 0x20)
    kNoCode,  // a key without a character code: cursor, function and editing keys
    kEnd,     // the input has ended
  };
  Kind kind = Kind::kEnd;
  unsigned char code = 0;
  // A key without a code: the PC's scan code of the cursor keys the decoders name (scancode
  // below), 0 for the others.
  unsigned char scan = 0;

  static constexpr Key Char(unsigned char code) { return {Kind::kChar, code}; }
  static constexpr Key NoCode(unsigned char scan = 0) { return {Kind::kNoCode, 0, scan}; }
  static constexpr Key End() { return {Kind::kEnd, 0}; }
  constexpr bool Is(unsigned char c) const { return kind == Kind::kChar && code == c; }
  constexpr bool IsScan(unsigned char s) const { return kind == Kind::kNoCode && scan == s; }
  // Keys are equal as the console's line input and ReadKey see them, by what they type: every
  // key without a code is the same there, whichever cursor key it was.
  friend constexpr bool operator==(Key a, Key b) { return a.kind == b.kind && a.code == b.code; }
};

namespace keycode {
inline constexpr unsigned char kCtrlA = 0x01;
inline constexpr unsigned char kCtrlC = 0x03;  // Ctrl-Break
inline constexpr unsigned char kCtrlD = 0x04;
inline constexpr unsigned char kCtrlF = 0x06;
inline constexpr unsigned char kBackspace = 0x08;
inline constexpr unsigned char kEnter = 0x0D;
inline constexpr unsigned char kCtrlS = 0x13;
inline constexpr unsigned char kEsc = 0x1B;
inline constexpr unsigned char kDelete = 0x7F;  // sent by the Backspace key of most terminals
}  // namespace keycode

// The scan codes of the cursor keys that the exploring of the orders reads.
namespace scancode {
inline constexpr unsigned char kHome = 0x47;
inline constexpr unsigned char kLeft = 0x4B;
inline constexpr unsigned char kRight = 0x4D;
inline constexpr unsigned char kEnd = 0x4F;
}  // namespace scancode

// Turns a byte stream into keys. UTF-8 (or a single-byte codeset) characters become one key
// each, in code page 866 (a character the code page lacks is a key without a code); in UTF-8,
// every byte of a broken or ill-formed character (overlong, a surrogate, beyond U+10FFFF) that
// is not the start of another is a key without a code; CR, LF and
// CR LF are one Enter; escape sequences (ESC [ ... final, ESC O x) are one key without a code,
// with the scan code of Left, Right, Home and End for theirs (final D, C, H, F; ~ after 1 or 7
// for Home, 4 or 8 for End, with or without modifiers).
// A lone ESC stays pending until the next byte shows what it was, or Flush() says none comes.
class KeyDecoder {
 public:
  // The bytes come in the terminal's codeset, or always in UTF-8 (the text of a window).
  enum class Bytes { kTerminalCodeset, kUtf8 };
  explicit KeyDecoder(const Codeset& codeset, Bytes bytes = Bytes::kTerminalCodeset)
      : codeset_(codeset), utf8_(bytes == Bytes::kUtf8 || codeset.terminal_is_utf8()) {}

  void Feed(unsigned char byte);
  // No more bytes come for now (a pause on a terminal) or ever (end of input): whatever is
  // pending is decoded as it stands.
  void Flush();

  bool pending() const { return !sequence_.empty(); }
  std::optional<Key> Take();
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

 private:
  void FeedUtf8(unsigned char byte);
  void FeedEscape(unsigned char byte);
  void EmitCharacter(char32_t code_point);

  const Codeset& codeset_;
  bool utf8_;
  std::deque<Key> keys_;
  std::string sequence_;  // an escape sequence or a UTF-8 character under way
  int utf8_left_ = 0;
  bool after_cr_ = false;
};

}  // namespace fourier
