// Finding a character's glyph in the fonts by its Unicode code point.
#include "platform/graphics/font.hpp"

#include "platform/text_console/cp866.hpp"

namespace fourier {
namespace {

// The code page 866 byte of a character, or -1 when the code page lacks it (the control
// characters below 0x20 have no glyph).
int Cp866ByteOf(char32_t code_point) {
  for (int byte = 0x20; byte < 256; ++byte) {
    if (UnicodeOfCp866(static_cast<unsigned char>(byte)) == code_point) return byte;
  }
  return -1;
}

template <int Height>
const Glyph<Height>* FindIn(const Glyphs<Height>& font, char32_t code_point) {
  const int byte = Cp866ByteOf(code_point);
  return byte < 0 ? nullptr : &font[static_cast<std::size_t>(byte)];
}

}  // namespace

const Glyph<8>* FindGlyph8x8(char32_t code_point) {
  return FindIn<8>(kFont8x8, code_point);
}
const Glyph<14>* FindGlyph8x14(char32_t code_point) {
  return FindIn<14>(kFont8x14, code_point);
}

}  // namespace fourier
