// Bytes into keys: UTF-8 or the terminal's codeset, escape sequences, Ctrl-C among the keys.
#include "platform/text_console/keys.hpp"

namespace fourier {
namespace {

constexpr std::size_t kLongestEscapeSequence = 32;

bool IsCsiFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsCsiInner(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// Whether `byte` can follow `lead` as byte `index` of a well-formed UTF-8 character: a
// continuation byte, and right after the lead only those that make neither an overlong form
// (E0 80 B5 is no "5", E0 80 83 no Ctrl-C), nor a surrogate, nor a value beyond U+10FFFF.
bool FitsAfter(unsigned char lead, std::size_t index, unsigned char byte) {
  unsigned char low = 0x80, high = 0xBF;
  if (index == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

}  // namespace

void KeyDecoder::Feed(unsigned char byte) {
  if (!sequence_.empty() && sequence_[0] == '\x1b') return FeedEscape(byte);
  if (utf8_left_ > 0) return FeedUtf8(byte);

  const bool lf_after_cr = after_cr_ && byte == '\n';
  after_cr_ = byte == '\r';
  if (lf_after_cr) return;  // CR LF is one Enter
  if (byte == '\r' || byte == '\n') {
    keys_.push_back(Key::Char(keycode::kEnter));
  } else if (byte == keycode::kEsc) {
    sequence_.assign(1, '\x1b');
  } else if (byte < 0x80 || !utf8_) {
    EmitCharacter(codeset_.UnicodeOfTerminalByte(byte));
  } else {
    FeedUtf8(byte);
  }
}

void KeyDecoder::FeedUtf8(unsigned char byte) {
  if (utf8_left_ == 0) {
    if (byte >= 0xC2 && byte <= 0xDF)
      utf8_left_ = 1;
    else if (byte >= 0xE0 && byte <= 0xEF)
      utf8_left_ = 2;
    else if (byte >= 0xF0 && byte <= 0xF4)
      utf8_left_ = 3;
    else
      return keys_.push_back(Key::NoCode());  // not a lead byte
    sequence_.assign(1, static_cast<char>(byte));
    return;
  }
  if (!FitsAfter(static_cast<unsigned char>(sequence_[0]), sequence_.size(), byte)) {
    // A broken or ill-formed character: drop what came of it, decode this byte afresh.
    sequence_.clear();
    utf8_left_ = 0;
    keys_.push_back(Key::NoCode());
    return Feed(byte);
  }
  sequence_ += static_cast<char>(byte);
  if (--utf8_left_ > 0) return;
  const auto lead = static_cast<unsigned char>(sequence_[0]);
  char32_t code_point = lead & (lead >= 0xF0 ? 0x07u : lead >= 0xE0 ? 0x0Fu : 0x1Fu);
  for (std::size_t i = 1; i < sequence_.size(); ++i) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(sequence_[i]) & 0x3Fu);
  }
  sequence_.clear();
  EmitCharacter(code_point);
}

void KeyDecoder::FeedEscape(unsigned char byte) {
  if (sequence_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      sequence_ += static_cast<char>(byte);
      return;
    }
    sequence_.clear();  // a lone Esc, then this byte on its own
    keys_.push_back(Key::Char(keycode::kEsc));
    return Feed(byte);
  }
  const bool ss3 = sequence_[1] == 'O';
  sequence_ += static_cast<char>(byte);
  const bool complete = ss3 || IsCsiFinal(byte);
  const bool broken = !complete && !IsCsiInner(byte);
  if (complete || broken || sequence_.size() >= kLongestEscapeSequence) {
    sequence_.clear();
    keys_.push_back(Key::NoCode());
    if (broken) Feed(byte);
  }
}

void KeyDecoder::Flush() {
  if (sequence_.empty()) return;
  const bool lone_escape = sequence_ == "\x1b";
  sequence_.clear();
  utf8_left_ = 0;
  keys_.push_back(lone_escape ? Key::Char(keycode::kEsc) : Key::NoCode());
}

void KeyDecoder::EmitCharacter(char32_t code_point) {
  const int cp866 = codeset_.ToCp866(code_point);
  keys_.push_back(cp866 < 0 ? Key::NoCode() : Key::Char(static_cast<unsigned char>(cp866)));
}

std::optional<Key> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace fourier
