// The pictures on the web page's canvas.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/screen.hpp"

namespace fourier {

// Shows the screen on the page's 640x350 canvas: each finished picture, the echo of a key, and
// what is on the screen when the program waits and when the run ends; a screen the canvas shows
// already is not sent again.
class CanvasPresenter : public PictureObserver {
 public:
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void Changed(const Screen& screen) override { Show(screen); }
  void Waiting(const Screen& screen) override { Show(screen); }
  void RunEnded(const Screen& screen, int /*exit_code*/) override { Show(screen); }

 private:
  void Show(const Screen& screen);

  std::vector<std::uint8_t> shown_;  // the canvas's pixels, as last sent
};

}  // namespace fourier
