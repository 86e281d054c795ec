// The pictures on Windows: the devices the Windows front end offers to show them on.
#pragma once

#include <memory>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/windows/windows_key_source.hpp"
#include "platform/windows/windows_session.hpp"
#include "platform/windows/windows_text_output.hpp"

namespace fourier {

// The console's devices that the pictures are shown beside.
struct WindowsDevices {
  const WindowsSession& session;
  WindowsKeySource& keys;
  WindowsTextOutput& text;  // standard output's text
  const Codeset& codeset;
};

// Where the text is, the console in a pixel protocol (a protocol named, or sixel when the
// console is asked for by name; and only a console that takes virtual-terminal sequences, as
// Windows Terminal does): its own is not detected, and auto takes it only when a protocol is
// named. Beside it, a GDI window. Unicode symbols need libchafa, which the Windows program is
// built without.
class WindowsPictureHost final : public PictureHost {
 public:
  explicit WindowsPictureHost(WindowsDevices devices) : devices_(devices) {}

  std::unique_ptr<PictureObserver> TextSide(const TextSideWish& wish) override;
  std::unique_ptr<PictureObserver> Window(bool by_name) override;

 private:
  WindowsDevices devices_;
};

}  // namespace fourier
