// PNG output with libpng.
#include "platform/graphics/png.hpp"

#include <png.h>
#include <sys/stat.h>  // mkdir, stat
#include <unistd.h>    // access

#include <cerrno>   // errno
#include <cstdio>   // std::fopen
#include <cstring>  // std::strerror

namespace fourier {
namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

bool EncodeRows(std::string& out, std::span<const std::uint8_t> indices, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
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

bool WritePng(const std::string& path, const Screen& screen, std::string& error) {
  const std::string png = EncodePng(screen.pixels(), kScreenWidth, kScreenHeight);
  if (png.empty()) {
    error = "cannot encode the picture for " + path;
    return false;
  }
  // Written beside the target and renamed, so that a reader never sees half a picture.
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

void PictureSaver::PictureFinished(const Screen& screen, std::string_view name) {
  std::string error;
  const std::string path = directory_ + "/picture-" + std::string(name) + ".png";
  if (!WritePng(path, screen, error)) std::fprintf(stderr, "fourier: %s\n", error.c_str());
}

bool PrepareDirectory(const std::string& directory, std::string& error) {
  if (directory.empty()) {
    error = "the directory for the pictures is empty";
    return false;
  }
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the directory '" + directory + "': " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    error = "'" + directory + "' is not a directory";
    return false;
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in '" + directory + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace fourier
