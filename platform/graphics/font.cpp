// Finding a character's glyph in the fonts by its Unicode code point.
#include "platform/graphics/font.hpp"

#include <algorithm>
#include <span>

#include "platform/graphics/glyph_index.hpp"

namespace fourier {
namespace {

// A binary search of the sorted code points; the glyphs stand at the same places.
template <int Height>
const Glyph<Height>* FindIn(std::span<const Glyph<Height>> glyphs, char32_t code_point) {
  const auto& code_points = glyph_index::kCodePoints;
  const auto found = std::lower_bound(code_points.begin(), code_points.end(), code_point);
  if (found == code_points.end() || *found != code_point) return nullptr;
  return &glyphs[static_cast<std::size_t>(found - code_points.begin())];
}

}  // namespace

const Glyph<8>* FindGlyph8x8(char32_t code_point) {
  return FindIn<8>(glyph_index::kGlyphs8x8, code_point);
}
const Glyph<14>* FindGlyph8x14(char32_t code_point) {
  return FindIn<14>(glyph_index::kGlyphs8x14, code_point);
}

}  // namespace fourier
