// The generated index of the fonts: every character they have a glyph for, sorted by code point,
// and its glyph in each font at the same place.
#pragma once

#include <span>

#include "platform/graphics/font.hpp"

namespace fourier::glyph_index {

extern const std::span<const char32_t> kCodePoints;
extern const std::span<const Glyph<8>> kGlyphs8x8;
extern const std::span<const Glyph<14>> kGlyphs8x14;

}  // namespace fourier::glyph_index
