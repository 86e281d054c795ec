// The entry of the PNG module: the encoder with libpng, its file handed over byte by byte.
#include "platform/graphics/png_module.hpp"

#include <string>

#include "platform/graphics/png.hpp"

FOURIER_MODULE_ENTRY bool FourierEncodePng(const std::uint8_t* indices, int width, int height,
                                           FourierPngSink sink, void* out) noexcept {
  try {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::string png = fourier::EncodePng({indices, count}, width, height);
    if (png.empty()) return false;
    sink(out, png.data(), png.size());
    return true;
  } catch (...) {  // nothing thrown leaves the module (its run-time is its own)
    return false;
  }
}
