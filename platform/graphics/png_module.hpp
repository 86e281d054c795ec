// The entry of the PNG module (fourier-png.so), which brings libpng and zlib: the program loads
// it when it first saves a picture, so that a run that saves none loads neither.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/modules.hpp"

// Takes the next bytes of the file; it catches what it throws itself.
using FourierPngSink = void (*)(void* out, const char* bytes, std::size_t count) noexcept;

// Encodes the width x height palette indices as EncodePng does and hands the file's bytes to
// `sink` (with `out`); false when it cannot. Nothing is thrown out of it.
FOURIER_MODULE_ENTRY bool FourierEncodePng(const std::uint8_t* indices, int width, int height,
                                           FourierPngSink sink, void* out) noexcept;

namespace fourier {
inline constexpr const char* kPngModule = "fourier-png.so";
}  // namespace fourier
