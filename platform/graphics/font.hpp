// The bitmap fonts of the graphics screen, indexed by code page 866 byte: 8x8 for the text the
// pictures draw, 8x14 for the console's cells. Each row is a byte, the leftmost pixel its top bit.
// The tables are generated at build time from the system's console fonts.
#pragma once

#include <array>
#include <cstdint>

namespace fourier {

template <int Height>
using Glyphs = std::array<std::array<std::uint8_t, Height>, 256>;

extern const Glyphs<8> kFont8x8;
extern const Glyphs<14> kFont8x14;

}  // namespace fourier
