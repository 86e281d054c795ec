// Encodings of the screen for terminals: kitty graphics, sixel and iTerm2 images, which show the
// exact pixels, and Unicode symbols (through libchafa) for every other terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fourier {

enum class TerminalProtocol { kKitty, kSixel, kIterm2, kSymbols };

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

// The picture as rows of Unicode symbols with colours, `columns` x `rows` cells.
std::string EncodeSymbols(std::span<const std::uint8_t> indices, int width, int height, int columns,
                          int rows, TerminalColours colours);

std::string Base64(std::string_view bytes);

}  // namespace fourier
