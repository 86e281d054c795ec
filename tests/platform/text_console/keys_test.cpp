// Decoding of the bytes a terminal or a pipe sends into keys.
#include "platform/text_console/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fourier {
namespace {

std::vector<Key> Decode(const std::string& bytes, const char* codeset = "UTF-8") {
  const Codeset table(codeset);
  KeyDecoder decoder(table);
  for (const char b : bytes) decoder.Feed(static_cast<unsigned char>(b));
  // Without the flush, an escape or an unfinished sequence at the end would stay undecided, since
  // more bytes could still change its meaning.
  decoder.Flush();
  std::vector<Key> keys;
  while (auto key = decoder.Take()) keys.push_back(*key);
  return keys;
}

constexpr Key C(unsigned char code) {
  return Key::Char(code);
}
// Cursor keys compare equal to this one even when they carry a scan code, so tests that care about
// the scan code look at it directly.
const Key kNoCode = Key::NoCode();
const Key kEnter = Key::Char(keycode::kEnter);
const Key kEsc = Key::Char(keycode::kEsc);

TEST(KeyDecoder, DecodesCharactersEscapesAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  // A \r\n pair is one Enter, but \n\r is two. A byte that breaks off a sequence is not lost: the
  // \r in \x1b[1\r still gives Enter, and the 1 after \xd0 is still read. A character cut off at
  // the end is one key, while ill-formed bytes give one key each. The overlong \xe0\x80\xb5
  // carries the bits of 0x35, the digit 5, and must not be read as it; otherwise the similar form
  // of Ctrl-C would act as a break.
  const std::vector<Case> cases = {
      {"ascii", "1a", {C('1'), C('a')}},
      {"cyrillic to code page 866", "Жж\u0451", {C(0x86), C(0xA6), C(0xF1)}},
      {"line ends",
       "a\rb\nc\r\nd\n\r",
       {C('a'), kEnter, C('b'), kEnter, C('c'), kEnter, C('d'), kEnter, kEnter}},
      {"arrow", "\x1b[A1", {kNoCode, C('1')}},
      {"function key with parameters", "\x1b[15~x", {kNoCode, C('x')}},
      {"ss3 key", "\x1bOPq", {kNoCode, C('q')}},
      {"lone escape then a character", "\x1bq", {kEsc, C('q')}},
      {"two escapes", "\x1b\x1b", {kEsc, kEsc}},
      {"escape at the end", "1\x1b", {C('1'), kEsc}},
      {"cut-off sequence at the end", "\x1b[1;", {kNoCode}},
      {"sequence broken by a control byte", "\x1b[1\r", {kNoCode, kEnter}},
      {"control keys",
       "\x01\x04\x06\x08\x13\x7f\x03",
       {C(1), C(4), C(6), C(8), C(0x13), C(0x7f), C(3)}},
      {"broken utf-8",
       "\xd0"
       "1\xff\x80"
       "2",
       {kNoCode, C('1'), kNoCode, kNoCode, C('2')}},
      {"cut-off utf-8 at the end", "\xe2\x82", {kNoCode}},
      // Ill-formed characters are no characters, least of all the ASCII they would spell.
      {"overlong 5", "\xe0\x80\xb5", {kNoCode, kNoCode, kNoCode}},
      {"overlong Ctrl-C", "\xe0\x80\x83", {kNoCode, kNoCode, kNoCode}},
      {"overlong 1 of two bytes", "\xc0\xb1\xc1\x81", {kNoCode, kNoCode, kNoCode, kNoCode}},
      {"overlong of four bytes", "\xf0\x80\x80\xb1", {kNoCode, kNoCode, kNoCode, kNoCode}},
      {"surrogate", "\xed\xa0\x80", {kNoCode, kNoCode, kNoCode}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", {kNoCode, kNoCode, kNoCode, kNoCode}},
      {"ill-formed, then a digit",
       "\xe0\x80"
       "5",
       {kNoCode, kNoCode, C('5')}},
      // The well-formed characters next to them are one key each.
      {"U+0800, U+D7FF, U+E000, U+10000, U+10FFFF",
       "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       {kNoCode, kNoCode, kNoCode, kNoCode, kNoCode}},
      {"U+0080 and U+00A0", "\xc2\x80\xc2\xa0", {kNoCode, C(0xFF)}},
      {"character outside the code page", "\u20ac", {kNoCode}},
      {"four-byte character", "\U0001F600z", {kNoCode, C('z')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// The cursor keys that the exploring of the orders reads carry their scan code in every form
// terminals send them; to the line editor they stay keys without a code.
TEST(KeyDecoder, NamesTheCursorKeysOfTheirSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    unsigned char scan;
  };
  // With a letter at the end, the letter names the key and a modifier such as 1;5 changes nothing.
  // With a tilde, the first number does: 1 and 7 are home, 4 and 8 are end. It is compared as a
  // whole, so 15~ is not taken for 1~. A scan of 0 stands for a key that is not named.
  const Case cases[] = {
      {"left", "\x1b[D", scancode::kLeft},
      {"right", "\x1b[C", scancode::kRight},
      {"home", "\x1b[H", scancode::kHome},
      {"end", "\x1b[F", scancode::kEnd},
      {"left, application mode", "\x1bOD", scancode::kLeft},
      {"right, application mode", "\x1bOC", scancode::kRight},
      {"home, application mode", "\x1bOH", scancode::kHome},
      {"end, application mode", "\x1bOF", scancode::kEnd},
      {"home 1~", "\x1b[1~", scancode::kHome},
      {"end 4~", "\x1b[4~", scancode::kEnd},
      {"home 7~ (rxvt)", "\x1b[7~", scancode::kHome},
      {"end 8~ (rxvt)", "\x1b[8~", scancode::kEnd},
      {"ctrl-left", "\x1b[1;5D", scancode::kLeft},
      {"shift-end", "\x1b[1;2F", scancode::kEnd},
      {"ctrl-home 1;5~", "\x1b[1;5~", scancode::kHome},
      {"up", "\x1b[A", 0},
      {"insert 2~", "\x1b[2~", 0},
      {"page down 6~", "\x1b[6~", 0},
      {"f5 15~", "\x1b[15~", 0},
      {"private parameter", "\x1b[?1D", 0},
      {"ss3 f1", "\x1bOP", 0},
      {"cut off", "\x1b[1;", 0},
      {"capital letters are characters", "DCHF", 0},
  };
  for (const Case& c : cases) {
    const std::vector<Key> keys = Decode(c.bytes);
    // The row of plain letters yields four keys instead of one, so it is checked here and skips
    // the checks for single sequences.
    if (c.bytes[0] != '\x1b') {
      EXPECT_EQ(keys, (std::vector<Key>{C('D'), C('C'), C('H'), C('F')})) << c.name;
      for (const Key key : keys) EXPECT_EQ(key.scan, 0) << c.name;
      continue;
    }
    // One key means that the whole sequence was consumed, with no parameter or final letter left
    // over as a typed character.
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0], kNoCode) << c.name;
    EXPECT_EQ(keys[0].scan, c.scan) << c.name;
    // A key without a scan code must not pass for the left arrow either.
    EXPECT_EQ(keys[0].IsScan(scancode::kLeft), c.scan == scancode::kLeft) << c.name;
  }
  // In a stream, each key keeps its own.
  const std::vector<Key> stream = Decode("\x1b[D-\x1b[H\x1b");
  ASSERT_EQ(stream.size(), 4u);
  EXPECT_TRUE(stream[0].IsScan(scancode::kLeft));
  EXPECT_EQ(stream[1], C('-'));
  EXPECT_TRUE(stream[2].IsScan(scancode::kHome));
  EXPECT_EQ(stream[3], kEsc);
  // The trailing escape is settled only by the flush and must not inherit the scan code of the
  // home key before it.
  EXPECT_EQ(stream[3].scan, 0);
}

TEST(KeyDecoder, OverlongSequenceEndsAtABound) {
  // The exact bound is left open. What counts is that the sequence starts as one key without a
  // code, that most of its 100 digits do not spill out as characters, and that the decoder has
  // recovered by the time the x arrives.
  const std::vector<Key> keys = Decode("\x1b[" + std::string(100, '1') + "~x");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), kNoCode);
  EXPECT_EQ(keys.back(), C('x'));
  EXPECT_LT(keys.size(), 100u);
}

TEST(KeyDecoder, SingleByteCodesetOfTheTerminal) {
  // KOI8-R sends Ж as 0xF6.
  EXPECT_EQ(Decode("\xf6"
                   "1",
                   "KOI8-R"),
            (std::vector<Key>{C(0x86), C('1')}));
  // A window's text is UTF-8 whatever the terminal's codeset.
  const Codeset koi8("KOI8-R");
  // The second argument sets how the incoming bytes are read, in place of the codeset's own
  // encoding. The keys still come out in code page 866, so Ж is 0x86 here as well.
  KeyDecoder window_text(koi8, KeyDecoder::Bytes::kUtf8);
  // The loop keeps the temporary string alive until it ends. No flush is needed afterwards, since
  // both characters arrive complete.
  for (const char b : std::string("Ж1")) window_text.Feed(static_cast<unsigned char>(b));
  for (const Key expected : {C(0x86), C('1')}) {
    const auto key = window_text.Take();
    // Asserted before the key is dereferenced, so a missing key fails the test instead of reading
    // an empty optional.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, expected);
  }
}

}  // namespace
}  // namespace fourier
