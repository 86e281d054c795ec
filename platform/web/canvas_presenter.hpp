// The pictures on the web page's canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/presenters/presenters.hpp"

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

// The page offers its canvas, beside the terminal widget, wherever the pictures are asked for:
// the page has no window of its own, and its canvas shows pixels whatever the protocol.
class PagePictureHost final : public PictureHost {
 public:
  std::unique_ptr<PictureObserver> TextSide(const TextSideWish&) override {
    return std::make_unique<CanvasPresenter>();
  }
  std::unique_ptr<PictureObserver> Window(bool) override {
    return std::make_unique<CanvasPresenter>();
  }
};

}  // namespace fourier
