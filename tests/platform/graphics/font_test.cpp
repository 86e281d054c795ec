// The glyphs the fonts find for each character, against the console fonts read here.
#include "platform/graphics/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console_glyphs.hpp"
#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier {
namespace {

using Rows = testing::GlyphRows;

// The characters of a quoted PO string, its escapes resolved, but the line end (\n), which has
// no glyph.
void AddQuotedCharacters(std::string_view line, std::set<char32_t>& characters) {
  const auto text = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
  for (std::size_t at = 0; at < text.size();) {
    const auto character = DecodeUtf8(text, at);
    ASSERT_GT(character.length, 0u) << line;
    at += character.length;
    if (character.code_point != '\\') {
      characters.insert(character.code_point);
    } else if (at < text.size()) {
      const char escaped = text[at++];
      if (escaped != 'n') characters.insert(escaped == 't' ? U'\t' : char32_t(escaped));
    }
  }
}

// The characters of the catalogues' translations (the headers and the page's own texts, which
// the browser sets in its fonts, left out), from the quoted text of each msgstr and the lines
// that continue it.
std::set<char32_t> CataloguesCharacters(std::string_view list) {
  std::set<char32_t> characters;
  for (const auto& path : testing::SplitList(list)) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    // Which string the line continues; the header is the message whose msgid is empty.
    enum { kNone, kMsgid, kMsgstr } field = kNone;
    bool header = false;
    bool page = false;  // the entry has the context "page"
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with("msgctxt ")) {
        page = line == "msgctxt \"page\"";
      } else if (line.starts_with("msgid ")) {
        field = kMsgid;
        header = line == "msgid \"\"";
      } else if (line.starts_with("msgstr")) {
        field = kMsgstr;
      } else if (!line.starts_with("\"")) {
        field = kNone;
      } else if (field == kMsgid && line != "\"\"") {
        header = false;
      }
      if (field == kMsgstr && !header && !page) AddQuotedCharacters(line, characters);
      if (line.empty()) page = false;
    }
  }
  return characters;
}

std::set<char32_t> Cp866Characters() {
  std::set<char32_t> characters;
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte != 0x7F) characters.insert(UnicodeOfCp866(static_cast<unsigned char>(byte)));
  }
  return characters;
}

std::string Name(char32_t code_point) {
  char name[24];
  std::snprintf(name, sizeof name, "U+%04X ", static_cast<unsigned>(code_point));
  return name + EncodeUtf8(code_point);
}

template <std::size_t Height>
std::optional<Rows> RowsOf(const std::array<std::uint8_t, Height>* glyph) {
  if (glyph == nullptr) return std::nullopt;
  return Rows(glyph->begin(), glyph->end());
}

// The glyph the fonts should give: that of the first font of the list that has the character, as
// the console fonts read here say (console_glyphs.hpp, which the picture texts' test shares).
class FontsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    glyphs_ = new testing::ConsoleGlyphs(FOURIER_TEST_FONTS_8X8, FOURIER_TEST_FONTS_8X14);
  }
  void SetUp() override { ASSERT_EQ(glyphs_->missing, std::vector<std::string>{}); }

  static void ExpectGlyph8x8(const Rows& glyph, char32_t code_point) {
    const auto expected = glyphs_->Expected8x8(code_point);
    ASSERT_TRUE(expected.has_value()) << Name(code_point) << " is in no font";
    EXPECT_TRUE(expected->Matches(glyph)) << Name(code_point);
  }

  static void ExpectFontsGlyphs(const std::set<char32_t>& characters) {
    for (const char32_t code_point : characters) {
      const auto expected = glyphs_->Expected8x14(code_point);
      ASSERT_TRUE(expected.has_value()) << Name(code_point) << " is in no 8x14 font";
      EXPECT_EQ(RowsOf(FindGlyph8x14(code_point)), expected) << Name(code_point);
      const auto* glyph8x8 = FindGlyph8x8(code_point);
      ASSERT_NE(glyph8x8, nullptr) << Name(code_point);
      ExpectGlyph8x8(*RowsOf(glyph8x8), code_point);
    }
  }

  static testing::ConsoleGlyphs* glyphs_;
};
testing::ConsoleGlyphs* FontsTest::glyphs_ = nullptr;

const std::set<char32_t>& Alphabets() {
  static const auto characters = CataloguesCharacters(FOURIER_TEST_ALPHABETS);
  return characters;
}

// The letters of the alphabets: what they hold but ASCII's signs and the punctuation.
std::set<char32_t> Letters() {
  std::set<char32_t> letters;
  const std::u32string signs = U" –—«»„“”‘’←→·²°±;";
  for (const char32_t code_point : Alphabets()) {
    const bool ascii_sign =
        code_point < 0x80 && !((code_point | 0x20) >= 'a' && (code_point | 0x20) <= 'z');
    if (!ascii_sign && signs.find(code_point) == std::u32string::npos) letters.insert(code_point);
  }
  for (const char32_t code_point : Cp866Characters()) {
    if (code_point >= 0x400 && code_point < 0x500) letters.insert(code_point);
  }
  return letters;
}

TEST_F(FontsTest, EveryCharacterOfTheCataloguesHasTheFontsGlyph) {
  const auto characters = CataloguesCharacters(FOURIER_TEST_CATALOGUES);
  EXPECT_FALSE(characters.empty());
  ExpectFontsGlyphs(characters);
}

TEST_F(FontsTest, EveryLetterOfTheAlphabetsHasTheFontsGlyph) {
  EXPECT_TRUE(Alphabets().contains(U'ς') && Alphabets().contains(U'ґ') &&
              Alphabets().contains(U'ı'));
  ExpectFontsGlyphs(Alphabets());
}

TEST_F(FontsTest, CodePage866HasTheFontsGlyphsInBothTablesAndByCodePoint) {
  ExpectFontsGlyphs(Cp866Characters());
  for (int byte = 0x20; byte < 0x100; ++byte) {
    const char32_t shown = byte == 0x7F ? U'⌂' : UnicodeOfCp866(static_cast<unsigned char>(byte));
    ExpectGlyph8x8(*RowsOf(&kFont8x8[byte]), shown);
    EXPECT_EQ(RowsOf(&kFont8x14[byte]), glyphs_->Expected8x14(shown)) << Name(shown);
  }
  for (int byte = 0; byte < 0x20; ++byte) {
    EXPECT_EQ(RowsOf(&kFont8x8[byte]), Rows(8)) << byte << ": a control character is blank";
  }
}

TEST_F(FontsTest, EveryCharacterOfTheFontsAndNoOtherIsFound) {
  std::set<char32_t> characters;
  for (const auto& font : glyphs_->fonts8x14()) {
    for (const auto& entry : font.glyph_of) {
      const bool control = entry.first < 0x20 || (entry.first >= 0x7F && entry.first < 0xA0);
      if (!control) characters.insert(entry.first);
    }
  }
  ExpectFontsGlyphs(characters);
  for (const char32_t absent : {U'\0', U'\t', U'\n', U'\x7F', U'\x85', U'…', U'级', U'あ',
                                U'\U0001F600', char32_t{0x10FFFF}, char32_t{0x110000}}) {
    EXPECT_EQ(FindGlyph8x8(absent), nullptr) << static_cast<unsigned>(absent);
    EXPECT_EQ(FindGlyph8x14(absent), nullptr) << static_cast<unsigned>(absent);
  }
}

// The question mark is what the screen draws for a character without a glyph; no letter of the
// alphabets and no other character of the catalogues looks like it.
TEST(Fonts, NothingButTheQuestionMarkIsDrawnAsOne) {
  const auto question8 = *FindGlyph8x8(U'?');
  const auto question14 = *FindGlyph8x14(U'?');
  auto characters = Letters();
  characters.merge(CataloguesCharacters(FOURIER_TEST_CATALOGUES));
  characters.erase(U'?');
  for (const char32_t character : characters) {
    ASSERT_NE(FindGlyph8x8(character), nullptr) << Name(character);
    ASSERT_NE(FindGlyph8x14(character), nullptr) << Name(character);
    EXPECT_NE(*FindGlyph8x8(character), question8) << Name(character);
    EXPECT_NE(*FindGlyph8x14(character), question14) << Name(character);
  }
}

// A letter drawn as a box drawing, a block or a sign is another character's glyph: Debian's 8x8
// fonts have Γ as ├, ά as ▄, ϊ as ·.
TEST(Fonts, NoLetterIsDrawnAsABoxABlockOrASign) {
  std::vector<char32_t> shapes = {U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·',
                                  U'√', U'ⁿ', U'²', U'■', U'♪', U'♫', U'☼', U'◘', U'◙', U'∞'};
  // The box drawings and blocks, but the diagonals, which the fonts draw as slashes and an X.
  for (char32_t code_point = 0x2500; code_point < 0x25A0; ++code_point) {
    if (code_point < 0x2571 || code_point > 0x2573) shapes.push_back(code_point);
  }
  const auto alike = [](const auto* letter, const auto* shape) {
    return letter != nullptr && shape != nullptr && *letter == *shape;
  };
  for (const char32_t letter : Letters()) {
    for (const char32_t shape : shapes) {
      EXPECT_FALSE(alike(FindGlyph8x8(letter), FindGlyph8x8(shape)))
          << Name(letter) << " as " << Name(shape);
      EXPECT_FALSE(alike(FindGlyph8x14(letter), FindGlyph8x14(shape)))
          << Name(letter) << " as " << Name(shape);
    }
  }
}

TEST(Fonts, LettersThatDifferInTheirAlphabetsHaveGlyphsOfTheirOwn) {
  const std::vector<std::pair<char32_t, char32_t>> pairs = {
      {U'ı', U'i'}, {U'İ', U'I'}, {U'ş', U's'},  {U'Ş', U'S'}, {U'ğ', U'g'}, {U'ς', U'σ'},
      {U'ά', U'α'}, {U'ί', U'ι'}, {U'ϊ', U'ι'},  {U'ΐ', U'ϊ'}, {U'ύ', U'υ'}, {U'ΰ', U'ϋ'},
      {U'ή', U'η'}, {U'ν', U'v'}, {U'ß', U'β'},  {U'ґ', U'г'}, {U'Ґ', U'Г'}, {U'є', U'е'},
      {U'ї', U'і'}, {U'Ї', U'І'}, {U'’', U'\''}, {U'ů', U'u'}, {U'ú', U'ù'}, {U'ě', U'é'},
      {U'ł', U'l'}, {U'ż', U'ź'}, {U'ą', U'a'},  {U'ę', U'e'}, {U'č', U'c'}, {U'ř', U'r'},
      {U'ñ', U'n'}, {U'õ', U'ö'}};
  for (const auto& [first, second] : pairs) {
    EXPECT_NE(*FindGlyph8x8(first), *FindGlyph8x8(second)) << Name(first) << " " << Name(second);
    EXPECT_NE(*FindGlyph8x14(first), *FindGlyph8x14(second)) << Name(first) << " " << Name(second);
  }
}

}  // namespace
}  // namespace fourier
