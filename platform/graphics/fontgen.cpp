// Build-time tool: turns a PSF1 console font with a Unicode table into a C++ table of the glyphs
// of code page 866, one glyph per byte value.
//
// Usage: fontgen FONT.psf HEIGHT NAME > glyphs.cpp
#include "platform/text_console/cp866.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kPsf1Magic[2] = {0x36, 0x04};
constexpr unsigned char kPsf1Mode512 = 0x01;
constexpr unsigned char kPsf1ModeHasTable = 0x02;

// The Unicode character of each code page 866 byte (0 for the control characters below 0x20).
std::vector<char32_t> Cp866ToUnicode() {
  std::vector<char32_t> unicode(256, 0);
  for (int byte = 0x20; byte < 256; ++byte) {
    unicode[byte] = fourier::UnicodeOfCp866(static_cast<unsigned char>(byte));
  }
  unicode[0x7F] = 0x2302;  // the PC shows a house where ASCII has DEL
  return unicode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontgen FONT.psf HEIGHT NAME\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<unsigned char> font((std::istreambuf_iterator<char>(file)), {});
  const int height = std::stoi(argv[2]);
  if (font.size() < 4 || font[0] != kPsf1Magic[0] || font[1] != kPsf1Magic[1] ||
      font[3] != height || !(font[2] & kPsf1ModeHasTable)) {
    std::fprintf(stderr, "fontgen: %s is not a PSF1 font of height %d with a Unicode table\n",
                 argv[1], height);
    return 1;
  }
  const std::size_t glyphs = (font[2] & kPsf1Mode512) ? 512 : 256;
  const std::size_t table = 4 + glyphs * height;
  if (font.size() < table) {
    std::fprintf(stderr, "fontgen: %s is cut short\n", argv[1]);
    return 1;
  }
  // The Unicode table: for each glyph, 16-bit characters up to 0xFFFF; 0xFFFE starts sequences,
  // which a single character never matches.
  std::map<char32_t, std::size_t> glyph_of;
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = table; at + 1 < font.size() && glyph < glyphs; at += 2) {
    const char32_t code = font[at] | (font[at + 1] << 8);
    if (code == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (code == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      glyph_of.emplace(code, glyph);
    }
  }

  const std::vector<char32_t> unicode = Cp866ToUnicode();
  std::printf("// Generated at build time by fontgen from %s; do not edit.\n", argv[1]);
  std::printf("#include \"platform/graphics/font.hpp\"\n\nnamespace fourier {\n\n");
  std::printf("const Glyphs<%d> %s = {{\n", height, argv[3]);
  int missing = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const auto found = unicode[byte] == 0 ? glyph_of.end() : glyph_of.find(unicode[byte]);
    if (unicode[byte] != 0 && found == glyph_of.end()) ++missing;
    std::printf("    {{");
    for (int row = 0; row < height; ++row) {
      const unsigned bits = found == glyph_of.end() ? 0 : font[4 + found->second * height + row];
      std::printf("0x%02X%s", bits, row + 1 < height ? ", " : "");
    }
    std::printf("}},  // 0x%02X\n", byte);
  }
  std::printf("}};\n\n}  // namespace fourier\n");
  if (missing > 0) {
    std::fprintf(stderr, "fontgen: %d characters of code page 866 are missing\n", missing);
    return 1;
  }
  return 0;
}
