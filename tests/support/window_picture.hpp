// What the window tests look for: a saved picture appearing, and a window's pixels against the
// saved picture shown 4:3.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"

namespace fourier::testing {

// Whether dir/picture-NAME.png appears within timeout_ms.
inline bool WaitForPicture(const std::filesystem::path& dir, const std::string& name,
                           int timeout_ms) {
  const std::filesystem::path path = dir / ("picture-" + name + ".png");
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// How many of a window's RGB pixels differ from the saved picture shown 4:3 (a row of tolerance
// for the vertical stretch).
inline int WindowPixelsDiffering(const std::vector<std::uint8_t>& rgb, int width, int height,
                                 const PngPicture& saved) {
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      const int sx = x * kScreenWidth / width;
      const int sy = y * kScreenHeight / height;
      bool matches = false;
      for (const int dy : {0, -1, 1}) {
        const int row = std::clamp(sy + dy, 0, kScreenHeight - 1);
        const Rgb expected = kDefaultPalette[saved.At(sx, row)];
        matches |= p[0] == expected.r && p[1] == expected.g && p[2] == expected.b;
      }
      wrong += !matches;
    }
  }
  return wrong;
}

}  // namespace fourier::testing
