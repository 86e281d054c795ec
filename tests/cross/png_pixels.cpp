// Writes a saved picture's size, palette and pixels to standard output, so that pictures
// encoded differently (compressed by libpng or stored) compare byte for byte.
#include <cstdio>

#include "png_reader.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_pixels FILE.png\n");
    return 2;
  }
  const fourier::testing::PngPicture picture = fourier::testing::ReadPng(argv[1]);
  if (picture.width == 0) {
    std::fprintf(stderr, "png_pixels: %s is no 8-bit palette PNG\n", argv[1]);
    return 1;
  }
  std::printf("%d x %d, %zu colours\n", picture.width, picture.height, picture.palette.size());
  for (const auto& colour : picture.palette) {
    std::printf("%02x%02x%02x\n", colour[0], colour[1], colour[2]);
  }
  std::fwrite(picture.indices.data(), 1, picture.indices.size(), stdout);
  return 0;
}
