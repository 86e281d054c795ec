// PNG output with libpng.
#include "platform/png.hpp"

#include <png.h>
#include <sys/stat.h>  // mkdir, stat
#include <unistd.h>    // access

#include <cerrno>   // errno
#include <cstdio>   // std::fopen
#include <cstring>  // std::strerror
#include <memory>   // std::unique_ptr
#include <vector>

namespace fourier {
namespace {

// Saves a screen as a palette PNG, with libpng writing straight to a stdio file. WritePng opens a
// partial file, has WritePngRows fill it, closes it and only then renames it to the target.
// PictureSaver calls WritePng for each picture and prints a failure without stopping.
// PrepareDirectory makes the directory if needed and checks that files can be created in it.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Leaves the file open on success and on failure; closing it is the caller's part.
bool WritePngRows(std::FILE* file, const Screen& screen) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // The jump skips the rest of the function, so this branch must free both structures itself.
  if (setjmp(png_jmpbuf(png))) {  // libpng reports its errors by longjmp
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  const auto pixels = screen.pixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * kScreenWidth);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, std::string& error) {
  // Written beside the target and renamed, so that a reader never sees half a picture.
  const std::string partial = path + ".partial";
  // The partial file shares the target's directory, since rename cannot move a file across file
  // systems. The unique_ptr closes it if an exception leaves the function.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WritePngRows(file.get(), screen);
  // Closing flushes the buffered bytes, so a full disk may show only here and the result counts.
  // release() gives up ownership first, or FileCloser would close the file a second time.
  const bool closed = std::fclose(file.release()) == 0;
  // The rename is tried last and only after a good write and close, so an incomplete file never
  // replaces the target.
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
  // An existing name passes here, be it a directory or a file, and the stat below tells them
  // apart. Only the last part of the path is made, so a missing parent is an error.
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the directory '" + directory + "': " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  // stat follows links, so a link to a directory is accepted.
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    error = "'" + directory + "' is not a directory";
    return false;
  }
  // Creating a file in a directory takes search permission as well as write permission.
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in '" + directory + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace fourier
