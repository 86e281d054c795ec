// The bitmap fonts of the graphics screen: 8x8 for the text the pictures draw, 8x14 for the
// console's cells. Each row is a byte, the leftmost pixel its top bit. The tables are generated at
// build time from the system's console fonts.
#pragma once

#include <array>
#include <cstdint>

namespace fourier {

template <int Height>
using Glyph = std::array<std::uint8_t, Height>;

// The glyphs of code page 866, one per byte value.
template <int Height>
using Glyphs = std::array<Glyph<Height>, 256>;

extern const Glyphs<8> kFont8x8;
extern const Glyphs<14> kFont8x14;

// The glyph of a Unicode character in each font; nullptr when the font has none.
const Glyph<8>* FindGlyph8x8(char32_t code_point);
const Glyph<14>* FindGlyph8x14(char32_t code_point);

}  // namespace fourier
