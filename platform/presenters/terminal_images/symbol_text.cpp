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
  constexpr int kAnsiOfEga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = (index & 0x08) != 0 ? 90 : 30;
  return std::to_string(base + kAnsiOfEga[index & 0x07]);
}

}  // namespace

std::string TextOverSymbols(const Screen& screen, int columns, int rows, TerminalColours colours,
                            const Codeset& codeset) {
  if (columns <= 0 || rows <= 0) return {};
  // The last character drawn into each terminal cell.
  std::vector<const ScreenGlyph*> cells(static_cast<std::size_t>(columns) * rows, nullptr);
  for (const ScreenGlyph& glyph : screen.glyphs()) {
    const int x = glyph.text_x + 4, y = glyph.y + glyph.height / 2;
    if (glyph.x < 0 || glyph.x >= kScreenWidth || y < 0 || y >= kScreenHeight) continue;
    const int column = std::max(0, x) * columns / kScreenWidth + glyph.index;
    const int row = y * rows / kScreenHeight;
    if (column >= columns) continue;
    cells[static_cast<std::size_t>(row) * columns + column] = &glyph;
  }
  std::string out;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const ScreenGlyph* glyph = cells[static_cast<std::size_t>(row) * columns + column];
      if (glyph == nullptr) continue;
      const char cp866 = static_cast<char>(glyph->cp866);
      out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H\x1b[0;" +
             Foreground(glyph->colour, colours) +
             (colours == TerminalColours::kTrueColour ? ";48;2;0;0;0m" : ";40m") +
             codeset.FromCp866(std::string_view(&cp866, 1));
    }
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace fourier
