// The PNG encoder of builds with zlib but no libpng (Windows): the filtered rows deflated by
// zlib, in the chunks the stored encoder frames its blocks with.
#include "platform/graphics/png.hpp"

#include <zlib.h>

#include "platform/graphics/png_framing.hpp"

namespace fourier {

std::string EncodePng(std::span<const std::uint8_t> indices, int width, int height) {
  const std::string rows = FilteredRows(indices, width, height);
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string deflated(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  deflated.resize(size);
  return PalettePng(deflated, width, height);
}

}  // namespace fourier
