// Each finished picture handed to the page's canvas as palette indices with the palette.
#include "platform/web/canvas_presenter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/web/page.hpp"

namespace fourier {
namespace {

// Three bytes a colour in the order r, g, b, so 48 bytes hold 16 colours; colour 5 lands at bytes
// 15 to 17.
std::array<std::uint8_t, 48> PaletteBytes() {
  std::array<std::uint8_t, 48> bytes{};
  for (std::size_t i = 0; i < kDefaultPalette.size(); ++i) {
    bytes[3 * i] = kDefaultPalette[i].r;
    bytes[3 * i + 1] = kDefaultPalette[i].g;
    bytes[3 * i + 2] = kDefaultPalette[i].b;
  }
  return bytes;
}

}  // namespace

void CanvasPresenter::PictureFinished(const Screen& screen, std::string_view) {
  Show(screen);
  // Told after Show, and even when Show sent nothing because the canvas already had these pixels.
  page::NotePictureFinished();
}

void CanvasPresenter::Show(const Screen& screen) {
  static const std::array<std::uint8_t, 48> palette = PaletteBytes();
  const auto pixels = screen.pixels();
  // The lengths are compared too, so the empty shown_ of the start never matches a screen with
  // pixels.
  if (std::equal(pixels.begin(), pixels.end(), shown_.begin(), shown_.end())) return;
  shown_.assign(pixels.begin(), pixels.end());
  page::ShowPicture(pixels, palette);
}

}  // namespace fourier
