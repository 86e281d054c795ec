// The PNG encoder that needs no library: the image data in stored (uncompressed) deflate blocks;
// and the chunks that every encoder of the program's own frames its image data with.
#include "platform/graphics/png.hpp"
#include "platform/graphics/png_framing.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace fourier {
namespace {

// Builds a palette PNG in a string without a library. EncodeStoredPng writes the signature and
// then the chunks through AppendChunk, which frames each with its length and CRC-32. The pixels go
// through FilteredRows and then StoredZlib, which cuts them into stored blocks and closes with an
// Adler-32. The order of the chunks matters, as PNG wants the palette before the image data.
constexpr std::size_t kMaxStoredBlock = 65535;  // a stored block's length is 16 bits

std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Bits are taken lowest first, so the constant is the CRC-32 polynomial in reversed bit order.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  // Starting from all ones makes leading zero bytes count; the final inversion gives 0 for empty
  // input.
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char byte : bytes) c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1, b = 0;
  for (const char byte : bytes) {
    // Reducing at every byte keeps both sums below 65521, so they cannot overflow and each fits
    // its 16-bit half. The single byte 97 gives a = 98 and b = 98, so 0x00620062.
    a = (a + static_cast<std::uint8_t>(byte)) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its start is noted after the
  // length is written.
  const std::size_t checked_from = out.size();
  out.append(type);
  out.append(data);
  AppendBigEndian(out, Crc32(std::string_view(out).substr(checked_from)));
}

// A zlib stream of stored blocks: header, blocks of at most 65535 bytes, Adler-32 of the data.
std::string StoredZlib(std::string_view data) {
  std::string out = "\x78\x01";  // deflate, 32 KiB window, no preset dictionary
  std::size_t at = 0;
  // The test comes last so that empty data still gets one final block, which a deflate stream must
  // have. 224350 bytes make four blocks: three of 65535 and a last one of 27745.
  do {
    const std::size_t length = std::min(kMaxStoredBlock, data.size() - at);
    const bool last = at + length == data.size();
    // The low bit marks the final block and the next two, both 0, mean stored; the rest pads to a
    // byte boundary.
    out.push_back(last ? '\x01' : '\x00');
    const auto len = static_cast<std::uint16_t>(length);
    // The length and its complement go low byte first, unlike the big-endian Adler-32: 27745
    // (0x6C61) is written as 61 6C 9E 93.
    const auto nlen = static_cast<std::uint16_t>(~len);
    out.push_back(static_cast<char>(len & 0xFF));
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(nlen & 0xFF));
    out.push_back(static_cast<char>(nlen >> 8));
    out.append(data.substr(at, length));
    at += length;
  } while (at < data.size());
  AppendBigEndian(out, Adler32(data));
  return out;
}

}  // namespace

// The rows as PNG filters them: each row led by its filter type, 0 (none).
std::string FilteredRows(std::span<const std::uint8_t> indices, int width, int height) {
  std::string rows;
  // One extra byte per row for the filter type: 640x350 takes 641 * 350 = 224350 bytes.
  rows.reserve(static_cast<std::size_t>(height) * (width + 1));
  for (int y = 0; y < height; ++y) {
    rows.push_back('\0');
    const auto* row = indices.data() + static_cast<std::size_t>(y) * width;
    rows.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(width));
  }
  return rows;
}

std::string PalettePng(std::string_view compressed_rows, int width, int height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string_view("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, none, none
  AppendChunk(png, "IHDR", header);
  std::string palette;
  for (const Rgb& colour : kDefaultPalette) {
    palette +=
        {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
  }
  AppendChunk(png, "PLTE", palette);
  AppendChunk(png, "IDAT", compressed_rows);
  AppendChunk(png, "IEND", "");
  return png;
}

std::string EncodeStoredPng(std::span<const std::uint8_t> indices, int width, int height) {
  return PalettePng(StoredZlib(FilteredRows(indices, width, height)), width, height);
}

// Where neither libpng nor zlib encodes the pictures, they are stored.
#if !FOURIER_PNG_COMPRESSED
std::string EncodePng(std::span<const std::uint8_t> indices, int width, int height) {
  return EncodeStoredPng(indices, width, height);
}
#endif

}  // namespace fourier
