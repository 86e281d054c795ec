// The program's PNG encoder: the PNG module's, loaded when the first picture is saved.
#include <string>
#include <utility>

#include "platform/graphics/png.hpp"
#include "platform/graphics/png_module.hpp"

namespace fourier {

std::string EncodePng(std::span<const std::uint8_t> indices, int width, int height) {
  auto* encode = LoadEntry<decltype(FourierEncodePng)>(kPngModule, "FourierEncodePng");
  if (encode == nullptr) return {};
  // The bytes are copied into a string of this side's making.
  struct Output {
    std::string bytes;
    bool complete = true;
  } output;
  const FourierPngSink append = [](void* out, const char* bytes, std::size_t count) noexcept {
    auto& to = *static_cast<Output*>(out);
    try {
      to.bytes.append(bytes, count);
    } catch (...) {
      to.complete = false;
    }
  };
  if (!encode(indices.data(), width, height, append, &output) || !output.complete) return {};
  return std::move(output.bytes);
}

}  // namespace fourier
