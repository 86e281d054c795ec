// Pictures as PNG files: the screen's palette indices with the exact palette colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/runtime/exit_codes.hpp"

namespace fourier {

// A palette PNG of the default palette's colours, one index per pixel; empty on failure.
// Compressed by libpng where the build has it, by zlib on Windows, else the same as
// EncodeStoredPng.
std::string EncodePng(std::span<const std::uint8_t> indices, int width, int height);

// The same picture with its image data stored uncompressed (no library needed): what a build
// without libpng or zlib saves, larger but of the same pixels and palette.
std::string EncodeStoredPng(std::span<const std::uint8_t> indices, int width, int height);

// The picture's indices with each pixel made a scale x scale block (scale >= 1): crisp pixels.
std::vector<std::uint8_t> ScaledIndices(std::span<const std::uint8_t> indices, int width,
                                        int height, int scale);

// Writes the screen as a 640x350 palette PNG into a new file, renamed to `path` once complete
// (replacing what is there, a link itself rather than its target); on failure nothing is left
// and it returns false with the reason, naming the file.
// (scaled by `scale`, each pixel a block: 1920x1050 for 3).
bool WritePng(const std::string& path, const Screen& screen, std::string& error, int scale = 1);

// The file name of a finished picture: picture-NAME.png for those of the display modes ("all",
// an order), NAME.png for those whose name says their kind ("explore-3", "spectrum-3").
std::string PictureFileName(std::string_view name);

// Saves every finished picture as DIR/ and its file name; a picture that cannot be saved gets a
// line on standard error, and the run goes on.
class PictureSaver : public PictureObserver {
 public:
  // With a drawing (the graphics' own, kept), each picture is saved as SVG beside its PNG.
  explicit PictureSaver(std::string directory, int scale = 1, const Drawing* drawing = nullptr)
      : directory_(std::move(directory)), scale_(scale), drawing_(drawing) {}
  void PictureFinished(const Screen& screen, std::string_view name) override;
  // Whether every picture so far was saved.
  bool all_saved() const { return all_saved_; }

 private:
  std::string directory_;
  int scale_;
  const Drawing* drawing_;
  bool all_saved_ = true;
};

// Whether pictures (or the files named by `contents`) can be saved in the directory (made when it
// is missing); the reason if not.
bool PrepareDirectory(const std::string& directory, std::string& error,
                      std::string_view contents = "pictures");

}  // namespace fourier
