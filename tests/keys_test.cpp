// Decoding of the bytes a terminal or a pipe sends into keys.
#include "platform/text_console/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fourier {
namespace {

// Feeds the bytes one by one and takes the keys out at the end. Flush must come between the two:
// it settles what is still waiting for more bytes, such as an ESC, a cut-off sequence or half a
// UTF-8 character at the end of the input.
std::vector<Key> Decode(const std::string& bytes, const char* codeset = "UTF-8") {
  const Codeset table(codeset);
  KeyDecoder decoder(table);
  for (const char b : bytes) decoder.Feed(static_cast<unsigned char>(b));
  decoder.Flush();
  std::vector<Key> keys;
  while (auto key = decoder.Take()) keys.push_back(*key);
  return keys;
}

constexpr Key C(unsigned char code) {
  return Key::Char(code);
}
// Expected alike for a whole escape sequence, for a broken or cut-off UTF-8 character and for a
// character that code page 866 lacks.
const Key kNoCode = Key::NoCode();
const Key kEnter = Key::Char(keycode::kEnter);
const Key kEsc = Key::Char(keycode::kEsc);

TEST(KeyDecoder, DecodesCharactersEscapesAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  // CR, LF and CR LF each give one Enter, but LF CR gives two. In the broken UTF-8 case '1' cuts
  // 0xD0 short and still arrives as a key of its own. That literal is split because "\xd01" would
  // be read as a single hex escape.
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
      {"character outside the code page", "\u20ac", {kNoCode}},
      {"four-byte character", "\U0001F600z", {kNoCode, C('z')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, OverlongSequenceEndsAtABound) {
  // If each of the 100 digits came through as a key, there would be more than 100 keys. Fewer
  // shows that the sequence swallowed some of them, and the closing 'x' that normal decoding
  // resumes. The exact bound is left open.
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
  // Here Ж arrives as two bytes and must give the same 0x86 as the single KOI8-R byte above. Both
  // characters are complete, so no Flush is needed before Take.
  KeyDecoder window_text(koi8, KeyDecoder::Bytes::kUtf8);
  for (const char b : std::string("Ж1")) window_text.Feed(static_cast<unsigned char>(b));
  EXPECT_EQ(*window_text.Take(), C(0x86));
  EXPECT_EQ(*window_text.Take(), C('1'));
}

}  // namespace
}  // namespace fourier
