// Reads the palette PNG files the program saves, for the tests to look at their pixels.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fourier::testing {

struct PngPicture {
  int width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> indices;  // one palette index per pixel, row by row
  std::uint8_t At(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

// Reads from an open file; libpng reports errors by longjmp, so nothing here owns a resource.
inline bool ReadPngFrom(std::FILE* file, PngPicture& picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
      png_get_bit_depth(png, info) == 8) {
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i)
      picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    picture.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      png_read_row(png, picture.indices.data() + static_cast<std::size_t>(y) * picture.width,
                   nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Reads a picture from an opened file (closed afterwards); an empty picture on any failure.
template <typename Picture, typename Reader>
Picture ReadClosing(std::FILE* file, Reader reader) {
  Picture picture;
  if (file == nullptr) return picture;
  const bool read = reader(file, picture);
  std::fclose(file);
  return read ? picture : Picture{};
}

// An empty picture (width 0) when the file is missing or is not an 8-bit palette PNG.
inline PngPicture ReadPng(const std::string& path) {
  return ReadClosing<PngPicture>(std::fopen(path.c_str(), "rb"), ReadPngFrom);
}

// Any PNG as 8-bit RGB, three bytes a pixel; width 0 when it cannot be read.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

inline bool ReadRgbFrom(std::FILE* file, RgbPicture& picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    png_read_row(png, picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3,
                 nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

inline RgbPicture ReadRgbPng(const std::string& path) {
  return ReadClosing<RgbPicture>(std::fopen(path.c_str(), "rb"), ReadRgbFrom);
}

// A palette PNG held in memory.
inline PngPicture DecodePng(const std::string& bytes) {
  return ReadClosing<PngPicture>(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"),
                                 ReadPngFrom);
}

}  // namespace fourier::testing
