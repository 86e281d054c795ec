// UTF-16 characters and console key events as the console's keys.
#include "platform/windows/utf16_keys.hpp"

namespace fourier {

bool IsModifierKey(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

Key KeyWithoutCode(WORD virtual_key) {
  switch (virtual_key) {
    case VK_LEFT:
      return Key::NoCode(scancode::kLeft);
    case VK_RIGHT:
      return Key::NoCode(scancode::kRight);
    case VK_HOME:
      return Key::NoCode(scancode::kHome);
    case VK_END:
      return Key::NoCode(scancode::kEnd);
    default:
      return Key::NoCode();
  }
}

void Utf16Keys::FeedUnit(wchar_t unit, std::deque<Key>& keys) {
  const auto code_unit = static_cast<char32_t>(unit);
  if (code_unit >= 0xD800 && code_unit < 0xDC00) {
    high_surrogate_ = unit;
    return;
  }
  char32_t code_point = code_unit;
  if (code_unit >= 0xDC00 && code_unit < 0xE000) {
    if (high_surrogate_ == 0) {  // a low surrogate alone is no character
      keys.push_back(Key::NoCode());
      return;
    }
    code_point =
        0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (code_unit - 0xDC00);
  }
  high_surrogate_ = 0;
  const int cp866 = codeset_.ToCp866(code_point);
  keys.push_back(cp866 < 0 ? Key::NoCode() : Key::Char(static_cast<unsigned char>(cp866)));
}

void Utf16Keys::FeedKeyEvent(const KEY_EVENT_RECORD& event, std::deque<Key>& keys) {
  const wchar_t unit = event.uChar.UnicodeChar;
  if (!event.bKeyDown) {
    // Alt held and a number typed on the number pad: the character comes as Alt is released.
    if (event.wVirtualKeyCode == VK_MENU && unit != 0) FeedUnit(unit, keys);
    return;
  }
  // Alt held: the number pad's digits compose a character, which comes on release.
  const bool alt = (event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  if (alt && unit == 0) return;
  const int times = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  for (int i = 0; i < times; ++i) {
    if (unit != 0) {
      FeedUnit(unit, keys);
    } else if (!IsModifierKey(event.wVirtualKeyCode)) {
      keys.push_back(KeyWithoutCode(event.wVirtualKeyCode));  // cursor, function, editing keys
    }
  }
}

}  // namespace fourier
