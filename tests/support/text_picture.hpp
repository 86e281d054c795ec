// A text drawn alone on an empty screen, for the tests that look for texts on the pictures.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graphics/screen.hpp"

namespace fourier::testing {

// The pixels of a text in the 8x8 font on an empty screen, as the picture should show it.
inline Screen TextAlone(int x, int y, std::string_view text, std::uint8_t colour) {
  Screen screen;
  screen.Reset();
  screen.SetColour(colour);
  screen.OutText(x, y, text);
  return screen;
}

}  // namespace fourier::testing
