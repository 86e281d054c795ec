// Pictures as PNG files: the screen's palette indices with the exact palette colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/screen.hpp"

namespace fourier {

// A palette PNG of the default palette's colours, one index per pixel; empty on failure.
std::string EncodePng(std::span<const std::uint8_t> indices, int width, int height);

// Writes the screen as a 640x350 palette PNG; on failure returns false with the reason.
bool WritePng(const std::string& path, const Screen& screen, std::string& error);

// Saves every finished picture as DIR/picture-NAME.png.
class PictureSaver : public PictureObserver {
 public:
  explicit PictureSaver(std::string directory) : directory_(std::move(directory)) {}
  void PictureFinished(const Screen& screen, std::string_view name) override;

 private:
  std::string directory_;
};

// Whether pictures can be saved in the directory (made when it is missing); the reason if not.
bool PrepareDirectory(const std::string& directory, std::string& error);

}  // namespace fourier
