// Characters over a picture in symbols.
#include "platform/presenters/terminal_images/symbol_text.hpp"

#include <algorithm>
#include <vector>

namespace fourier {
namespace {

// The SGR parameters of a palette colour as foreground: exact in true colour, else the
// terminal's 16 colours (EGA and ANSI order their colours differently).
std::string Foreground(std::uint8_t index, TerminalColours colours) {
  if (colours == TerminalColours::kTrueColour) {
    const Rgb rgb = kDefaultPalette[index & 0x0F];
    return "38;2;" + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) + ";" +
           std::to_string(rgb.b);
  }
  // The low three bits pick the hue and bit 3 the bright range: index 9 gives 90 + 4 = 94, bright
  // blue, and index 1 gives 34.
  constexpr int kAnsiOfEga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = (index & 0x08) != 0 ? 90 : 30;
  return std::to_string(base + kAnsiOfEga[index & 0x07]);
}

}  // namespace

std::string TextOverSymbols(const Screen& screen, int columns, int rows, TerminalColours colours,
                            const Codeset& codeset) {
  // A negative size cast to size_t below would ask for a huge vector.
  if (columns <= 0 || rows <= 0) return {};
  // The last character drawn into each terminal cell, and the cells under characters' pixels.
  const std::size_t cell_count = static_cast<std::size_t>(columns) * rows;
  std::vector<const ScreenGlyph*> cells(cell_count, nullptr);
  std::vector<bool> covered(cell_count, false);
  for (const ScreenGlyph& glyph : screen.glyphs()) {
    const int x = glyph.text_x + 4, y = glyph.y + glyph.height / 2;
    // With y inside the screen, the row computed next stays below `rows`; with glyph.x inside, the
    // first covered column stays below `columns`.
    if (glyph.x < 0 || glyph.x >= kScreenWidth || y < 0 || y >= kScreenHeight) continue;
    const int row = y * rows / kScreenHeight;
    const std::size_t row_start = static_cast<std::size_t>(row) * columns;
    const int last_covered = std::min(glyph.x + 7, kScreenWidth - 1) * columns / kScreenWidth;
    for (int column = glyph.x * columns / kScreenWidth; column <= last_covered; ++column) {
      covered[row_start + column] = true;
    }
    // The index is added in cells, not pixels, so neighbouring letters take neighbouring cells. On
    // a 640-pixel screen with 40 columns, the letters of a text at x = 0 go to columns 0 and 1,
    // where scaling their own middles (4 and 12) would put both in column 0.
    const int column = std::max(0, x) * columns / kScreenWidth + glyph.index;
    // Tested after the covering, so a letter dropped here still blanks the cells under its pixels.
    if (column >= columns) continue;
    cells[row_start + column] = &glyph;
  }
  const std::string black = colours == TerminalColours::kTrueColour ? ";48;2;0;0;0m" : ";40m";
  std::string out;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row) * columns + column;
      const ScreenGlyph* glyph = cells[cell];
      if (glyph == nullptr && !covered[cell]) continue;
      const char32_t character = glyph != nullptr ? glyph->code_point : U' ';
      // Terminal rows and columns count from 1. Each cell is addressed by itself because skipped
      // cells must keep their symbols, and the leading 0 clears attributes left by the symbols.
      out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H\x1b[0;" +
             Foreground(glyph != nullptr ? glyph->colour : std::uint8_t{kBlack}, colours) + black +
             codeset.Encode(character);
    }
  }
  // Text written later must not inherit the last letter's colours.
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

std::vector<std::uint8_t> PixelsWithoutTexts(const Screen& screen) {
  std::vector<std::uint8_t> pixels(screen.pixels().begin(), screen.pixels().end());
  for (const ScreenGlyph& glyph : screen.glyphs()) {
    // Clamped rather than skipped: a box partly off the screen still has its visible part
    // blackened.
    for (int y = std::max(0, glyph.y); y < std::min(glyph.y + glyph.height, kScreenHeight); ++y) {
      for (int x = std::max(0, glyph.x); x < std::min(glyph.x + 8, kScreenWidth); ++x) {
        pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = kBlack;
      }
    }
  }
  return pixels;
}

}  // namespace fourier
