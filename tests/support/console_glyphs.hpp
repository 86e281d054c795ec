// The 8x8 glyph a character should have on the pictures, read here from the console fonts the
// build unpacked (psf_font.hpp), in the build's order of preference: the first 8x8 font that has
// the character right gives its glyph.
//
// Debian's 8x8 fonts hold other characters' bitmaps (box drawings, blocks, signs: their Γ is a ├,
// their ά a ▄) in the glyphs their tables give to Greek letters and to no Latin one. Those count
// as missing here, as in the build; such a character's 8x8 glyph is made of its 8x14 glyph's rows
// instead, and that is what is checked for it: its inked rows are rows of the 8x14 glyph, in
// their order, at least five of them (or all). The build's choice of which rows to leave out is
// not repeated here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "psf_font.hpp"

namespace fourier::testing {

using GlyphRows = std::vector<std::uint8_t>;  // a byte a row, the leftmost pixel the top bit

// Whether the 8x8 glyph is made of the 8x14 one's rows, top to bottom, leaving out no more than
// the 8x8 font must.
inline bool MadeOfRows(const GlyphRows& glyph8x8, const GlyphRows& glyph8x14) {
  std::size_t from = 0, inked8x8 = 0;
  for (const auto row : glyph8x8) {
    if (row == 0) continue;
    ++inked8x8;
    const auto found =
        std::find(glyph8x14.begin() + static_cast<std::ptrdiff_t>(from), glyph8x14.end(), row);
    if (found == glyph8x14.end()) return false;
    from = static_cast<std::size_t>(found - glyph8x14.begin()) + 1;
  }
  const auto inked8x14 = static_cast<std::size_t>(
      std::count_if(glyph8x14.begin(), glyph8x14.end(), [](auto row) { return row != 0; }));
  return inked8x8 >= std::min<std::size_t>(inked8x14, 5);
}

// What a character's 8x8 cell must hold: exactly `rows`, or, made_of_8x14, rows of the 8x14
// glyph `rows`.
struct ExpectedGlyph {
  GlyphRows rows;
  bool made_of_8x14 = false;

  bool Matches(const GlyphRows& cell) const {
    return made_of_8x14 ? MadeOfRows(cell, rows) : cell == rows;
  }
};

// The items of a list separated by '|' (as CMake's lists are passed to the tests), empty ones
// left out.
inline std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  std::stringstream stream{std::string(list)};
  for (std::string item; std::getline(stream, item, '|');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

class ConsoleGlyphs {
 public:
  // The fonts of two lists of PSF files, each in order of preference; `missing` names each file
  // that is no font with a Unicode table.
  ConsoleGlyphs(std::string_view fonts8x8, std::string_view fonts8x14) {
    Read(fonts8x8, fonts8x8_);
    Read(fonts8x14, fonts8x14_);
  }

  std::vector<std::string> missing;

  // The glyph the character should have in the 8x14 font; nullopt when no font has it.
  std::optional<GlyphRows> Expected8x14(char32_t code_point) const {
    for (const auto& font : fonts8x14_) {
      if (auto rows = font.GlyphOf(code_point)) return rows;
    }
    return std::nullopt;
  }
  const std::vector<PsfFont>& fonts8x14() const { return fonts8x14_; }

  // The glyph the character should have in the 8x8 font; nullopt when no font has it.
  std::optional<ExpectedGlyph> Expected8x8(char32_t code_point) const {
    for (const auto& font : fonts8x8_) {
      const auto found = font.glyph_of.find(code_point);
      if (found != font.glyph_of.end() && !DrawnAsGreekOnly(font, found->second)) {
        return ExpectedGlyph{font.glyphs[found->second], false};
      }
    }
    for (const auto& font : fonts8x14_) {
      if (auto rows = font.GlyphOf(code_point)) return ExpectedGlyph{*rows, true};
    }
    return std::nullopt;
  }

 private:
  void Read(std::string_view list, std::vector<PsfFont>& fonts) {
    for (const auto& path : SplitList(list)) {
      if (auto font = ReadPsfFont(path)) {
        fonts.push_back(std::move(*font));
      } else {
        missing.push_back(path);
      }
    }
  }

  // Whether the font's table gives the glyph to a Greek letter and to no Latin one.
  static bool DrawnAsGreekOnly(const PsfFont& font, std::size_t glyph) {
    bool greek = false, latin = false;
    for (const auto& [code_point, index] : font.glyph_of) {
      if (index != glyph) continue;
      greek |= code_point >= 0x370 && code_point <= 0x3FF;
      latin |= (code_point | 0x20) >= 'a' && (code_point | 0x20) <= 'z';
    }
    return greek && !latin;
  }

  std::vector<PsfFont> fonts8x8_;
  std::vector<PsfFont> fonts8x14_;
};

}  // namespace fourier::testing
