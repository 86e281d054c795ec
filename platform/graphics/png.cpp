// Pictures saved as PNG files, written into new files and renamed.
#include "platform/graphics/png.hpp"

#include "platform/files/files.hpp"
#include "platform/graphics/svg.hpp"
#include "platform/text_console/quoted.hpp"

#include <cstdio>
#include <optional>
#include <vector>

namespace fourier {

// Each row is widened once and then repeated whole: with scale 2 the row 1 2 becomes 1 1 2 2,
// twice. `indices` must hold at least width * height entries, as they are read without a check.
std::vector<std::uint8_t> ScaledIndices(std::span<const std::uint8_t> indices, int width,
                                        int height, int scale) {
  // Both factors are widened before the product, so it is not formed in int.
  const auto wide = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  std::vector<std::uint8_t> scaled;
  scaled.reserve(wide * static_cast<std::size_t>(height) * static_cast<std::size_t>(scale));
  for (int y = 0; y < height; ++y) {
    // Kept as an index, which stays valid whatever the insertions below do to the vector's
    // storage.
    const std::size_t row_start = scaled.size();
    for (int x = 0; x < width; ++x) {
      scaled.insert(scaled.end(), static_cast<std::size_t>(scale),
                    indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)]);
    }
    // The row again, scale - 1 times (copied out: a vector's range is not inserted into itself).
    const std::vector<std::uint8_t> row(scaled.begin() + static_cast<std::ptrdiff_t>(row_start),
                                        scaled.end());
    // Counting starts at 1 because the widened row is already there once; scale 1 adds nothing.
    for (int copy = 1; copy < scale; ++copy) scaled.insert(scaled.end(), row.begin(), row.end());
  }
  return scaled;
}

bool WritePng(const std::string& path, const Screen& screen, std::string& error, int scale) {
  // At scale 1 the screen's own pixels are encoded without a scaled copy. At 3 the copy holds 1920
  // x 1050 = 2016000 indices.
  const std::string png =
      scale == 1 ? EncodePng(screen.pixels(), kScreenWidth, kScreenHeight)
                 : EncodePng(ScaledIndices(screen.pixels(), kScreenWidth, kScreenHeight, scale),
                             kScreenWidth * scale, kScreenHeight * scale);
  // Encoding comes before any file is created, so a failure here leaves the target as it was.
  if (png.empty()) {
    error = "cannot encode the picture for " + Quoted(path);
    return false;
  }
  // Written into a new file beside the target and renamed, so that a reader never sees half a
  // picture.
  std::string reason;
  std::optional<ReplacingFile> file = ReplacingFile::Create(path, reason);
  // Create and Commit share `reason`, so the message below serves a failure of either.
  if (file && file->Commit(png, reason)) return true;
  error = "cannot save " + Quoted(path) + ": " + reason;
  return false;
}

std::string PictureFileName(std::string_view name) {
  // A hyphen anywhere in the name is the whole test, so a new display mode with one in its name
  // would lose the prefix: "12" gives picture-12.png, "a-12" gives a-12.png.
  const bool named_kind = name.find('-') != std::string_view::npos;
  return (named_kind ? "" : "picture-") + std::string(name) + ".png";
}

void PictureSaver::PictureFinished(const Screen& screen, std::string_view name) {
  std::string error;
  const std::string path = directory_ + "/" + PictureFileName(name);
  // A failed PNG does not stop the SVG from being tried. Either failure clears all_saved_, and no
  // later success sets it again.
  if (!WritePng(path, screen, error, scale_)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    all_saved_ = false;
  }
  if (drawing_ != nullptr && !WriteSvg(directory_ + "/" + SvgFileName(name), *drawing_, error)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    all_saved_ = false;
  }
}

bool PrepareDirectory(const std::string& directory, std::string& error, std::string_view contents) {
  // Checked first because PictureFinished puts "/" after the directory: an empty one would turn
  // the file names into paths at the root.
  if (directory.empty()) {
    error = "the directory for the " + std::string(contents) + " is empty";
    return false;
  }
  std::string reason;
  // On success `error` is left untouched; the other cases set it and break to the shared return of
  // false.
  switch (PrepareWritableDirectory(directory, reason)) {
    case DirectoryProblem::kNone:
      return true;
    case DirectoryProblem::kCannotMake:
      error = "cannot make the directory " + Quoted(directory) + ": " + reason;
      break;
    case DirectoryProblem::kNotADirectory:
      error = Quoted(directory) + " is not a directory";
      break;
    case DirectoryProblem::kCannotWriteIn:
      error = "cannot write in " + Quoted(directory) + ": " + reason;
      break;
  }
  return false;
}

}  // namespace fourier
