// The PNG encoder of builds with libpng: the image data compressed.
#include "platform/graphics/png.hpp"

#include <png.h>

namespace fourier {
namespace {

// Compresses palette indices with libpng into a PNG held in a string. EncodePng lends its string
// to EncodeRows, which registers it as libpng's output, so AppendToString gets it back as the io
// pointer and appends each piece. A failure may come after some bytes were appended, so EncodePng
// clears them and an empty string means failure.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

bool EncodeRows(std::string& out, std::span<const std::uint8_t> indices, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Info is null when either creation failed, so one test covers both.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Set before the calls below, since an error in them jumps back here with both structures still
  // to be freed.
  if (setjmp(png_jmpbuf(png))) {  // libpng reports its errors by longjmp
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // The caller must supply at least width * height indices.
  for (int y = 0; y < height; ++y) {
    png_write_row(png, indices.data() + static_cast<std::size_t>(y) * width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(std::span<const std::uint8_t> indices, int width, int height) {
  std::string out;
  if (!EncodeRows(out, indices, width, height)) out.clear();
  return out;
}

}  // namespace fourier
