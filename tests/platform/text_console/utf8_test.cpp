// The one UTF-8 rule: well-formed characters decoded, every ill-formed form refused, and every
// character written back to the bytes it is read from.
#include "platform/text_console/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace fourier {
namespace {

TEST(Utf8, DecodesWellFormedCharactersAtTheBoundsOfEachLength) {
  struct Case {
    std::string bytes;
    char32_t code_point;
  };
  const Case cases[] = {
      {std::string(1, '\0'), 0},
      {"\x7f", 0x7F},
      {"\xc2\x80", 0x80},
      {"\xdf\xbf", 0x7FF},
      {"\xe0\xa0\x80", 0x800},
      {"\xed\x9f\xbf", 0xD7FF},
      {"\xee\x80\x80", 0xE000},
      {"\xef\xbf\xbf", 0xFFFF},
      {"\xf0\x90\x80\x80", 0x10000},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF},
  };
  for (const Case& c : cases) {
    const Utf8Character decoded = DecodeUtf8(c.bytes);
    const auto expected = static_cast<std::uint32_t>(c.code_point);
    EXPECT_EQ(static_cast<std::uint32_t>(decoded.code_point), expected) << std::hex << expected;
    EXPECT_EQ(decoded.length, c.bytes.size()) << std::hex << expected;
    EXPECT_TRUE(IsUtf8(c.bytes));
  }
}

TEST(Utf8, RefusesOverlongFormsSurrogatesValuesBeyondTheRangeAndCutCharacters) {
  const std::string ill_formed[] = {
      "\x80",              // a continuation byte alone
      "\xc0\xb1",          // "1" in two bytes
      "\xc1\xbf",          // U+007F in two bytes
      "\xe0\x80\xb5",      // "5" in three bytes
      "\xe0\x9f\xbf",      // U+07FF in three bytes
      "\xf0\x8f\xbf\xbf",  // U+FFFF in four bytes
      "\xed\xa0\x80",      // the first surrogate
      "\xed\xbf\xbf",      // the last surrogate
      "\xf4\x90\x80\x80",  // U+110000
      "\xf5\x80\x80\x80",  // a lead byte of nothing
      "\xff",
      "\xe2\x82",  // cut short
      "\xd0\x41",  // no continuation byte
      "\xe2\x28\xa1",
  };
  for (const std::string& bytes : ill_formed) {
    EXPECT_EQ(DecodeUtf8(bytes).length, 0u) << ::testing::PrintToString(bytes);
    EXPECT_FALSE(IsUtf8(bytes)) << ::testing::PrintToString(bytes);
    EXPECT_FALSE(IsUtf8("ok " + bytes + " ok")) << ::testing::PrintToString(bytes);
  }
  EXPECT_EQ(DecodeUtf8("ab", 2).length, 0u) << "past the end";
}

TEST(Utf8, EveryCharacterReadsBackFromItsBytes) {
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    const std::string bytes = EncodeUtf8(code_point);
    const Utf8Character decoded = DecodeUtf8(bytes);
    ASSERT_EQ(decoded.length, bytes.size()) << std::hex << static_cast<std::uint32_t>(code_point);
    ASSERT_EQ(static_cast<std::uint32_t>(decoded.code_point),
              static_cast<std::uint32_t>(code_point));
    ASSERT_EQ(Utf8Length(static_cast<unsigned char>(bytes[0])), bytes.size());
  }
}

}  // namespace
}  // namespace fourier
