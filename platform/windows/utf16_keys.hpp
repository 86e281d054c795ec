// Keys from what Windows tells of the keyboard: the console's key events and a window's
// characters, both in UTF-16.
#pragma once

#include <windows.h>

#include <deque>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/keys.hpp"

namespace fourier {

// Whether the key alone types nothing: Shift, Ctrl, Alt, the lock keys, the Windows keys.
bool IsModifierKey(WORD virtual_key);

// The key without a character code that a key typing no character gives: Left, Right, Home and
// End (the number pad's too, with Num Lock off) with the PC's scan code the console's decoders
// give them, the other keys without one.
Key KeyWithoutCode(WORD virtual_key);

// Characters become their code page 866 keys (one the code page lacks is a key without a code),
// control characters included (Enter is CR, Backspace BS, Esc ESC, Ctrl and a letter its control
// code); a surrogate pair is one character.
class Utf16Keys {
 public:
  explicit Utf16Keys(const Codeset& codeset) : codeset_(codeset) {}

  // One key event of the console: a pressed key's character, as often as the event repeats it,
  // or a key without a code (KeyWithoutCode) for a pressed key without a character that is no
  // modifier (and not held with Alt). A released key gives nothing, but for the character that Alt
  // and the number pad compose.
  void FeedKeyEvent(const KEY_EVENT_RECORD& event, std::deque<Key>& keys);

  // One UTF-16 unit of a character typed in a window.
  void FeedUnit(wchar_t unit, std::deque<Key>& keys);

 private:
  const Codeset& codeset_;
  wchar_t high_surrogate_ = 0;
};

}  // namespace fourier
