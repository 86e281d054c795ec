// Mode 2's message on its first saved picture, in every language of the build (Russian and each
// po/CODE.po), run as the built program through a pipe: each character of the catalogue's text in
// the glyph the console fonts give it (read here with the tests' own PSF reader, not from the
// program's tables), and none but the question mark drawn as the question mark, which is what the
// screen draws for a character it has no glyph for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_glyphs.hpp"
#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/text_console/utf8.hpp"
#include "png_reader.hpp"
#include "po_file.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::ConsoleGlyphs;
using testing::ExpectedGlyph;
using testing::GlyphRows;
using testing::PngPicture;

// The message's source text: its Russian, and the msgid of its translations.
constexpr std::string_view kNextPicture = "Для рисования следующего графика нажимайте Enter. ";
constexpr int kCell = 8;  // the 8x8 font's cells are 8 pixels wide and high

const ConsoleGlyphs& Glyphs() {
  static const ConsoleGlyphs glyphs(FOURIER_TEST_FONTS_8X8, FOURIER_TEST_FONTS_8X14);
  return glyphs;
}

// The message in the language: the source, or its translation in po/CODE.po (empty when the file
// has none).
std::string MessageIn(const std::string& code) {
  if (code == "ru") return std::string(kNextPicture);
  const auto entries = testing::ReadPoFile(std::string(FOURIER_TEST_PO_DIR) + "/" + code + ".po");
  return testing::PoTranslation(entries, kNextPicture).value_or("");
}

// The characters of UTF-8 text; empty when it is not well-formed.
std::u32string CodePoints(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto character = DecodeUtf8(text, at);
    if (character.length == 0) return {};
    characters += character.code_point;
    at += character.length;
  }
  return characters;
}

std::string Name(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X ", static_cast<unsigned>(code_point));
  return name + EncodeUtf8(code_point);
}

// The cell whose top left pixel is at x, y: a byte a row, the leftmost pixel the top bit, set where
// the pixel has the colour (pixels off the picture are unset).
GlyphRows CellAt(const PngPicture& picture, int x, int y, std::uint8_t colour) {
  GlyphRows cell(kCell, 0);
  for (int row = 0; row < kCell; ++row) {
    for (int column = 0; column < kCell; ++column) {
      const int px = x + column, py = y + row;
      const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
      if (inside && picture.At(px, py) == colour) cell[row] |= 0x80 >> column;
    }
  }
  return cell;
}

// The rows of a cell and of what it should hold, side by side, for a failure's message.
std::string SideBySide(const GlyphRows& cell, const GlyphRows& expected) {
  std::string drawing = "  picture   fonts\n";
  for (std::size_t row = 0; row < std::max(cell.size(), expected.size()); ++row) {
    const auto line = [row](const GlyphRows& rows) {
      std::string pixels(kCell, ' ');
      for (int column = 0; column < kCell; ++column) {
        if (row < rows.size() && (rows[row] & (0x80 >> column))) pixels[column] = '#';
      }
      return pixels;
    };
    drawing += "  " + line(cell) + "  " + line(expected) + "\n";
  }
  return drawing;
}

struct Origin {
  int x = 0, y = 0;
};

// Where the text's first cell is: the topmost pixel of the colour is on the text's row, and the
// leftmost one of that row in its first cell; of the origins that put them there, the one where
// the most cells hold exactly their glyphs. nullopt when nothing has the colour.
std::optional<Origin> FindText(const PngPicture& picture, const std::vector<ExpectedGlyph>& text,
                               std::uint8_t colour) {
  int top = -1, left = picture.width;
  for (int y = 0; y < picture.height && (top < 0 || y < top + kCell); ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) != colour) continue;
      if (top < 0) top = y;
      left = std::min(left, x);
    }
  }
  if (top < 0) return std::nullopt;
  Origin best{left, top};
  int best_matches = -1;
  for (int y = std::max(0, top - kCell + 1); y <= top; ++y) {
    for (int x = std::max(0, left - kCell + 1); x <= left; ++x) {
      int matches = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const int cell_x = x + kCell * static_cast<int>(i);
        matches += !text[i].made_of_8x14 && CellAt(picture, cell_x, y, colour) == text[i].rows;
      }
      if (matches > best_matches) {
        best = {x, y};
        best_matches = matches;
      }
    }
  }
  return best;
}

class PictureTextTest : public testing::TempDirTest,
                        public ::testing::WithParamInterface<std::string> {};

TEST_P(PictureTextTest, ModeTwoMessageHasEachCharactersGlyph) {
  const std::string& code = GetParam();
  ASSERT_TRUE(Glyphs().missing.empty()) << Glyphs().missing.front() << " is no console font";
  const std::u32string message = CodePoints(MessageIn(code));
  ASSERT_FALSE(message.empty()) << "po/" << code
                                << ".po has no translation (not fuzzy, well-formed UTF-8) of \""
                                << kNextPicture << "\"";
  std::vector<ExpectedGlyph> expected;
  for (const char32_t character : message) {
    const auto glyph = Glyphs().Expected8x8(character);
    ASSERT_TRUE(glyph.has_value()) << Name(character) << " is in no console font";
    expected.push_back(*glyph);
  }
  const auto question = Glyphs().Expected8x8(U'?');
  ASSERT_TRUE(question.has_value() && !question->made_of_8x14);

  const testing::ProcessResult run = testing::RunProgram(
      {"--lang=" + code, "--display=none", "--save-pictures=" + dir_.string()}, "1\n0\n2\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const PngPicture picture = testing::ReadPng(Saved("0"));
  ASSERT_EQ(picture.width, kScreenWidth) << Saved("0");
  const auto origin = FindText(picture, expected, kYellow);
  ASSERT_TRUE(origin.has_value()) << "nothing on the picture in the message's colour";
  EXPECT_LE(origin->x + kCell * static_cast<int>(message.size()), picture.width)
      << "the message runs off the picture";

  for (std::size_t i = 0; i < message.size(); ++i) {
    const GlyphRows cell =
        CellAt(picture, origin->x + kCell * static_cast<int>(i), origin->y, kYellow);
    const std::string where = "character " + std::to_string(i) + ", " + Name(message[i]) +
                              (expected[i].made_of_8x14 ? " (made of its 8x14 glyph's rows)" : "");
    EXPECT_TRUE(expected[i].Matches(cell)) << where << "\n" << SideBySide(cell, expected[i].rows);
    if (message[i] != U'?') {
      EXPECT_FALSE(cell == question->rows) << where << " is drawn as the question mark";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, PictureTextTest,
                         ::testing::ValuesIn(testing::SplitList(FOURIER_TEST_LANGUAGES)),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace fourier
