// Keys from the console's key events and a window's characters: characters in code page 866,
// control keys, keys without a code, modifiers, repeats, surrogates and Alt with the number pad.
#include "platform/windows/utf16_keys.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/text_console/codeset.hpp"

namespace fourier {
namespace {

// Expected keys are written as code page 866 bytes, not Unicode values: Ж (U+0416) is C(0x86), and
// Я (U+042F) is C(0x9F).
constexpr Key C(unsigned char code) {
  return Key::Char(code);
}

// The record starts zeroed and its wVirtualScanCode is not filled in, so a scan code expected of
// the decoder cannot come from that field; the virtual key has to give it.
KEY_EVENT_RECORD Event(bool down, WORD virtual_key, wchar_t character, WORD repeat = 1,
                       DWORD control = 0) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = virtual_key;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = control;
  return event;
}

// Each call makes a new decoder, so half a surrogate pair left by one case cannot reach the next.
// The codeset is declared first and so outlives the decoder built on it.
std::vector<Key> Keys(const std::vector<KEY_EVENT_RECORD>& events) {
  const Codeset codeset("UTF-8");
  Utf16Keys decoder(codeset);
  std::deque<Key> keys;
  // Keys are gathered in a queue because events and keys do not match one to one: a lone Shift
  // adds none, a repeat count of 3 adds three.
  for (const KEY_EVENT_RECORD& event : events) decoder.FeedKeyEvent(event, keys);
  return {keys.begin(), keys.end()};
}

TEST(Utf16Keys, TerminalKeyEvents) {
  struct Case {
    const char* what;
    std::vector<KEY_EVENT_RECORD> events;
    std::vector<Key> keys;
  };
  // A release normally adds nothing, even when it carries a character, as the digit's does; the
  // release of VK_MENU is the exception, bringing the composed character. The pair 0xD83D, 0xDE00
  // is the single character U+1F600, so its two events must give one key, not two.
  const Case cases[] = {
      {"a digit pressed and released", {Event(true, '1', L'1'), Event(false, '1', L'1')}, {C('1')}},
      {"Cyrillic in code page 866",
       {Event(true, 0, L'Ж'), Event(true, 0, L'ё')},
       {C(0x86), C(0xF1)}},
      {"Enter, Backspace, Esc",
       {Event(true, VK_RETURN, L'\r'), Event(true, VK_BACK, L'\b'), Event(true, VK_ESCAPE, 0x1B)},
       {C(keycode::kEnter), C(keycode::kBackspace), C(keycode::kEsc)}},
      {"Ctrl and a letter: its control code",
       {Event(true, VK_CONTROL, 0, 1, LEFT_CTRL_PRESSED),
        Event(true, 'D', 0x04, 1, LEFT_CTRL_PRESSED), Event(true, 'S', 0x13, 1, LEFT_CTRL_PRESSED)},
       {C(keycode::kCtrlD), C(keycode::kCtrlS)}},
      {"cursor, function and editing keys: no code",
       {Event(true, VK_LEFT, 0), Event(true, VK_F1, 0), Event(true, VK_DELETE, 0)},
       {Key::NoCode(), Key::NoCode(), Key::NoCode()}},
      {"modifiers alone: nothing",
       {Event(true, VK_SHIFT, 0), Event(true, VK_CAPITAL, 0), Event(true, VK_LWIN, 0)},
       {}},
      {"a held key repeats", {Event(true, 'x', L'x', 3)}, {C('x'), C('x'), C('x')}},
      {"a character code page 866 lacks: no code", {Event(true, 0, L'€')}, {Key::NoCode()}},
      {"beyond the BMP: one key without a code",
       {Event(true, 0, 0xD83D), Event(true, 0, 0xDE00)},
       {Key::NoCode()}},
      {"Alt and the number pad compose a character, which comes on release",
       {Event(true, VK_MENU, 0, 1, LEFT_ALT_PRESSED),
        Event(true, VK_NUMPAD1, 0, 1, LEFT_ALT_PRESSED),
        Event(false, VK_NUMPAD1, 0, 1, LEFT_ALT_PRESSED),
        Event(true, VK_NUMPAD4, 0, 1, LEFT_ALT_PRESSED), Event(false, VK_MENU, L'Ж')},
       {C(0x86)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(c.events), c.keys) << c.what;
}

// The cursor keys as the console reports them, the grey ones with the enhanced-key flag and the
// number pad's (Num Lock off) without it: each its scan code, which the exploring steps by.
TEST(Utf16Keys, CursorKeysCarryTheirScanCodes) {
  struct Case {
    WORD virtual_key;
    unsigned char scan;
  };
  const Case cases[] = {{VK_LEFT, scancode::kLeft},
                        {VK_RIGHT, scancode::kRight},
                        {VK_HOME, scancode::kHome},
                        {VK_END, scancode::kEnd}};
  for (const Case& c : cases) {
    // Both flag values must give the same scan code, so the four keys make eight combinations.
    for (const DWORD control : {DWORD{ENHANCED_KEY}, DWORD{0}}) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent = Event(true, c.virtual_key, 0, 1, control);
      const std::vector<Key> keys = Keys({record.Event.KeyEvent});
      // The size is asserted, not merely expected, since keys[0] below would be out of range on an
      // empty result.
      ASSERT_EQ(keys.size(), 1u) << c.virtual_key;
      EXPECT_TRUE(keys[0].IsScan(c.scan))
          << c.virtual_key << " flags " << control << " scan " << int{keys[0].scan};
    }
  }
  // The other keys without a character carry none.
  for (const WORD other : {VK_UP, VK_DOWN, VK_PRIOR, VK_F1, VK_DELETE}) {
    const std::vector<Key> keys = Keys({Event(true, other, 0, 1, ENHANCED_KEY)});
    ASSERT_EQ(keys.size(), 1u) << other;
    // A scan of 0 stands for no scan code, so these keys still arrive but cannot be mistaken for a
    // cursor key.
    EXPECT_TRUE(keys[0].IsScan(0)) << other;
  }
}

TEST(Utf16Keys, WindowCharactersAndSurrogates) {
  const Codeset codeset("UTF-8");
  Utf16Keys decoder(codeset);
  std::deque<Key> keys;
  // Here one decoder takes bare UTF-16 units, without key events, and keeps its state from unit to
  // unit. The \x03 stays last in the literal because a hex escape would absorb any hex digits
  // after it.
  for (const wchar_t unit : std::wstring(L"5Я\r\x03")) decoder.FeedUnit(unit, keys);
  // With no high surrogate before it, the unit is not dropped: it yields the final NoCode, making
  // five keys from five units.
  decoder.FeedUnit(0xDE00, keys);  // a low surrogate alone
  EXPECT_EQ(
      std::vector<Key>(keys.begin(), keys.end()),
      (std::vector<Key>{C('5'), C(0x9F), C(keycode::kEnter), C(keycode::kCtrlC), Key::NoCode()}));
}

}  // namespace
}  // namespace fourier
