// Shows the screen in the console with a pixel protocol: sixel in Windows Terminal, or kitty and
// iTerm2 images in consoles that take them.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/display_kinds.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// The console's visible cells and, where it tells its font's size, their pixels.
struct WindowsTerminalSize {
  int columns = 80, rows = 25;
  int width_px = 0, height_px = 0;
};
WindowsTerminalSize QueryWindowsTerminalSize(HANDLE output);

// The picture as the console gets it, drawn from its top-left corner: the screen at the largest
// integer scale of the 4:3 look that fits above a row for the prompt (1:1 when the console does
// not tell its pixels), then the cursor on the line below it.
std::string TerminalPictureBytes(const Screen& screen, TerminalProtocol protocol,
                                 WindowsTerminalSize size);

class WindowsTerminalPicture : public PictureObserver {
 public:
  // Draws on `output` (standard output's console, with virtual-terminal sequences) after its
  // text, at the size `size` tells each time.
  WindowsTerminalPicture(TextOutput& output, TerminalProtocol protocol,
                         std::function<WindowsTerminalSize()> size)
      : output_(output), protocol_(protocol), size_(std::move(size)) {}

  void ModeSet(const Screen& screen) override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

 private:
  void Show(const Screen& screen);

  TextOutput& output_;
  TerminalProtocol protocol_;
  std::function<WindowsTerminalSize()> size_;
  bool shown_current_ = false;
};

}  // namespace fourier
