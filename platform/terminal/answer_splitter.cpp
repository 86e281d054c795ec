// Telling a terminal's answers from the keys by their shape, byte by byte.
#include "platform/terminal/answer_splitter.hpp"

namespace fourier {
namespace {

// Longer than any answer to the program's questions (kitty's error answers included).
constexpr std::size_t kLongestAnswer = 512;

bool IsParameterOrIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsPrintable(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

// Outside kKeys `held_` is never empty: Hold alone leads into the other states, and each way back
// to kKeys clears it. GiveBack relies on this when it takes the first byte.
void AnswerSplitter::Feed(unsigned char byte) {
  // Tested before the state, so a 513th byte gives the sequence back even if it would have ended
  // it.
  if (held_.size() >= kLongestAnswer) return GiveBack(byte);
  switch (state_) {
    case State::kKeys:
      if (byte == keycode::kEsc) return Hold(byte, State::kEscape);
      return keys_.Feed(byte);
    case State::kEscape:
      if (byte == '[') return Hold(byte, State::kBracket);
      if (byte == '_') return Hold(byte, State::kUnderscore);
      return GiveBack(byte);
    case State::kBracket:
      return byte == '?' ? Hold(byte, State::kControl) : GiveBack(byte);
    case State::kUnderscore:
      return byte == 'G' ? Hold(byte, State::kString) : GiveBack(byte);
    case State::kControl:
      // In ESC [ ? 6 2 ; c the digits and the semicolon are held, and c completes the answer.
      if (IsParameterOrIntermediate(byte)) return Hold(byte, State::kControl);
      return IsFinal(byte) ? Complete(byte) : GiveBack(byte);
    case State::kString:
      if (byte == keycode::kEsc) return Hold(byte, State::kStringEscape);
      return IsPrintable(byte) ? Hold(byte, State::kString) : GiveBack(byte);
    case State::kStringEscape:
      return byte == '\\' ? Complete(byte) : GiveBack(byte);
  }
}

void AnswerSplitter::Release() {
  // One pass may not be enough: with ESC _ G x ESC held, feeding the rest again leaves the last
  // ESC held for a second pass. Each pass hands on at least one byte, so the loop ends.
  while (holding()) {
    const std::string again = held_.substr(1);
    keys_.Feed(static_cast<unsigned char>(held_.front()));
    held_.clear();
    state_ = State::kKeys;
    for (const char c : again) Feed(static_cast<unsigned char>(c));
  }
}

void AnswerSplitter::Hold(unsigned char byte, State next) {
  held_ += static_cast<char>(byte);
  state_ = next;
}

void AnswerSplitter::Complete(unsigned char byte) {
  // Answers are joined with nothing between them; FdKeySource::Take notices a new one by the
  // growth of this string.
  answers_ += held_;
  answers_ += static_cast<char>(byte);
  held_.clear();
  state_ = State::kKeys;
}

void AnswerSplitter::GiveBack(unsigned char byte) {
  // Copied before `held_` is cleared, since feeding again may refill it. For ESC [ A the ESC goes
  // to the keys first, then [ and A.
  const std::string again = held_.substr(1) + static_cast<char>(byte);
  keys_.Feed(static_cast<unsigned char>(held_.front()));
  held_.clear();
  state_ = State::kKeys;
  for (const char c : again) Feed(static_cast<unsigned char>(c));
}

}  // namespace fourier
