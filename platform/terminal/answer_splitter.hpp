// The answers a terminal sends to the program's questions, sorted out of the keys typed around
// them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_console/keys.hpp"

namespace fourier {

// Sorts the bytes a terminal sends into its answers and the keys: an answer is ESC [ ? with
// parameter bytes up to a final byte (the device attributes) or ESC _ G up to ESC \ (kitty's),
// which no key sends; every other byte goes on to the keys' decoder, in order. The bytes of an
// answer under way are held back until it ends; whatever turns out to be no answer (a byte an
// answer cannot hold, or one longer than any answer) goes to the keys after all.
class AnswerSplitter {
 public:
  explicit AnswerSplitter(KeyDecoder& keys) : keys_(keys) {}

  void Feed(unsigned char byte);
  // No more bytes come now: what is held back was typed, and goes to the keys.
  void Release();

  bool holding() const { return !held_.empty(); }
  // The answers completed since the last ClearAnswers.
  const std::string& answers() const { return answers_; }
  void ClearAnswers() { answers_.clear(); }

 private:
  enum class State { kKeys, kEscape, kBracket, kUnderscore, kControl, kString, kStringEscape };

  void Hold(unsigned char byte, State next);
  void Complete(unsigned char byte);
  // The bytes held back are no answer: the first is a key's, the rest are looked at again.
  void GiveBack(unsigned char byte);

  KeyDecoder& keys_;
  State state_ = State::kKeys;
  std::string held_;
  std::string answers_;
};

}  // namespace fourier
