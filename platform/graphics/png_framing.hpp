// The parts of a palette PNG that its encoders share: the rows as PNG filters them, and the
// chunks around a zlib stream of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fourier {

// The rows as PNG filters them: each row led by its filter type, 0 (none).
std::string FilteredRows(std::span<const std::uint8_t> indices, int width, int height);

// A PNG of 8-bit palette indices in the default palette's colours whose image data is the zlib
// stream `compressed_rows` of the filtered rows.
std::string PalettePng(std::string_view compressed_rows, int width, int height);

}  // namespace fourier
