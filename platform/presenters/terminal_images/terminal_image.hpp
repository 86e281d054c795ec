// Encodings of the screen for terminals: kitty graphics, sixel and iTerm2 images, which show the
// exact pixels, and Unicode symbols (through libchafa) for every other terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/presenters/display_kinds.hpp"

namespace fourier {

// Colours a terminal can show in symbol mode.
enum class TerminalColours { kTrueColour, k256, k16 };

// A picture of palette indices, each pixel repeated `scale_x` times across and `scale_y` down.
struct ScaledPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> indices;
};
ScaledPicture ScalePicture(std::span<const std::uint8_t> indices, int width, int height,
                           int scale_x, int scale_y);

// The integer scale for a pixel protocol that fits `avail_width` x `avail_height` pixels:
// the 4:3 look of a 350-line screen (pixels about 1.37 times as tall as wide) where it fits,
// else 1:1.
struct PixelScale {
  int x = 1, y = 1;
};
PixelScale ChoosePixelScale(int avail_width, int avail_height);

std::string EncodeKitty(const ScaledPicture& picture);
std::string EncodeSixel(const ScaledPicture& picture);
std::string EncodeIterm2(const ScaledPicture& picture);

// The cells of a symbols picture in a terminal with `columns` x `free_rows` cells free, each
// `cell_aspect` times as tall as wide: the 4:3 shape of the display the screen was made for, as
// large as fits, at least one cell, and no more than one cell per two screen pixels each way
// (more cells show nothing more, and cost time and memory).
struct SymbolCells {
  int columns = 1, rows = 1;
};
SymbolCells FitSymbolCells(int columns, int free_rows, double cell_aspect);

// The picture as rows of Unicode symbols with colours, `columns` x `rows` cells (at least one).
std::string EncodeSymbols(std::span<const std::uint8_t> indices, int width, int height, int columns,
                          int rows, TerminalColours colours);

std::string Base64(std::string_view bytes);

}  // namespace fourier
