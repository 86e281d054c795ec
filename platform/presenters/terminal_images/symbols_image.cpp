// Unicode symbols with colours for terminals without a pixel protocol, by libchafa.
#include "platform/presenters/terminal_images/terminal_image.hpp"

#include <chafa.h>

#include <span>
#include <string>
#include <vector>

#include "platform/graphics/screen.hpp"

namespace fourier {
namespace {

// Which colour survives when many pixels become one: the curves first, then the white lines,
// then the rest by index, black last.
int Salience(std::uint8_t colour) {
  return colour == kYellow ? 100 : colour;
}

// Shrinks the picture to `width` x `height` so that a one-pixel line never fades: each new pixel
// takes the most salient colour of the pixels it covers.
std::vector<std::uint8_t> ShrinkKeepingLines(std::span<const std::uint8_t> indices, int width,
                                             int height, int new_width, int new_height) {
  std::vector<std::uint8_t> shrunk(static_cast<std::size_t>(new_width) * new_height, kBlack);
  for (int y = 0; y < height; ++y) {
    const int ny = static_cast<int>(static_cast<long>(y) * new_height / height);
    for (int x = 0; x < width; ++x) {
      const int nx = static_cast<int>(static_cast<long>(x) * new_width / width);
      std::uint8_t& target = shrunk[static_cast<std::size_t>(ny) * new_width + nx];
      const std::uint8_t colour = indices[static_cast<std::size_t>(y) * width + x];
      if (Salience(colour) > Salience(target)) target = colour;
    }
  }
  return shrunk;
}

// Thickens the curves by one pixel on each side, so that a cell's symbol covers them well
// enough to take their colour rather than a dull mix of it with black.
void ThickenCurves(std::vector<std::uint8_t>& pixels, int width, int height) {
  const std::vector<std::uint8_t> original = pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (original[static_cast<std::size_t>(y) * width + x] != kYellow) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && nx < width && ny >= 0 && ny < height) {
            pixels[static_cast<std::size_t>(ny) * width + nx] = kYellow;
          }
        }
      }
    }
  }
}

}  // namespace

std::string EncodeSymbols(std::span<const std::uint8_t> indices, int width, int height, int columns,
                          int rows, TerminalColours colours) {
  // libchafa matches each cell against symbols of 8x8 pixels: given exactly that many, it
  // needs no scaling of its own, which would fade the thin lines.
  constexpr int kCellPixels = 8;
  std::vector<std::uint8_t> shrunk =
      ShrinkKeepingLines(indices, width, height, columns * kCellPixels, rows * kCellPixels);
  ThickenCurves(shrunk, columns * kCellPixels, rows * kCellPixels);
  width = columns * kCellPixels;
  height = rows * kCellPixels;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < shrunk.size(); ++i) {
    const Rgb rgb = kDefaultPalette[shrunk[i] & 0x0F];
    rgba[i * 4 + 0] = rgb.r;
    rgba[i * 4 + 1] = rgb.g;
    rgba[i * 4 + 2] = rgb.b;
    rgba[i * 4 + 3] = 0xFF;
  }
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(
      symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                            CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_DIAGONAL));
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_canvas_config_set_canvas_mode(
      config, colours == TerminalColours::kTrueColour ? CHAFA_CANVAS_MODE_TRUECOLOR
              : colours == TerminalColours::k256      ? CHAFA_CANVAS_MODE_INDEXED_240
                                                      : CHAFA_CANVAS_MODE_INDEXED_16);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_work_factor(config, 1.0f);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height,
                               width * 4);
  GString* printed = chafa_canvas_print(canvas, nullptr);  // the fallback terminal: plain ANSI
  std::string out(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_symbol_map_unref(symbols);
  return out;
}

}  // namespace fourier
