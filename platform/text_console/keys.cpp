// Bytes into keys: UTF-8 or the terminal's codeset, escape sequences, Ctrl-C among the keys.
#include "platform/text_console/keys.hpp"

#include <string_view>

#include "platform/text_console/utf8.hpp"

namespace fourier {
namespace {

constexpr std::size_t kLongestEscapeSequence = 32;

bool IsCsiFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsCsiInner(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// The scan code of a cursor key by the final letter of its sequence (CSI or SS3); 0 for others.
unsigned char ScanOfFinal(char final) {
  switch (final) {
    case 'D':
      return scancode::kLeft;
    case 'C':
      return scancode::kRight;
    case 'H':
      return scancode::kHome;
    case 'F':
      return scancode::kEnd;
    default:
      return 0;
  }
}

// The scan code of Home and End in their ESC [ number ~ forms (1 and 7 Home, 4 and 8 End), the
// number maybe followed by modifiers ("1;5~"); 0 for the other numbers.
unsigned char ScanOfTilde(std::string_view parameters) {
  const std::string_view number = parameters.substr(0, parameters.find(';'));
  if (number == "1" || number == "7") return scancode::kHome;
  if (number == "4" || number == "8") return scancode::kEnd;
  return 0;
}

// The scan code of a complete escape sequence: ESC O x, or ESC [ with parameters of digits and
// semicolons only and its final byte; 0 for every other key.
unsigned char ScanOfSequence(std::string_view sequence) {
  const char final = sequence.back();
  if (sequence[1] == 'O') return sequence.size() == 3 ? ScanOfFinal(final) : 0;
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return 0;
  return final == '~' ? ScanOfTilde(parameters) : ScanOfFinal(final);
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
    const std::size_t length = Utf8Length(byte);
    if (length < 2) return keys_.push_back(Key::NoCode());  // not a lead byte
    utf8_left_ = static_cast<int>(length) - 1;
    sequence_.assign(1, static_cast<char>(byte));
    return;
  }
  if (!Utf8Continues(static_cast<unsigned char>(sequence_[0]), sequence_.size(), byte)) {
    // A broken or ill-formed character: drop what came of it, decode this byte afresh.
    sequence_.clear();
    utf8_left_ = 0;
    keys_.push_back(Key::NoCode());
    return Feed(byte);
  }
  sequence_ += static_cast<char>(byte);
  if (--utf8_left_ > 0) return;
  const char32_t code_point = DecodeUtf8(sequence_).code_point;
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
    const unsigned char scan = complete ? ScanOfSequence(sequence_) : 0;
    sequence_.clear();
    keys_.push_back(Key::NoCode(scan));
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
