// The console's picture and the GDI window, as the Windows front end offers them.
#include "platform/windows/picture_host.hpp"

#include <cstdio>

#include "platform/windows/gdi_window.hpp"
#include "platform/windows/terminal_picture.hpp"

namespace fourier {

// Builds the observers that show the screen, either as a pixel-protocol picture in the console or
// in a GDI window. Both keep references to the devices in devices_, which must outlive them. A
// null result from TextSide means the console shows no picture.
std::unique_ptr<PictureObserver> WindowsPictureHost::TextSide(const TextSideWish& wish) {
  if (wish.protocol == TerminalProtocol::kSymbols) {
    if (wish.by_name) {
      std::fputs(
          "fourier: this program shows no pictures of symbols (they need libchafa); "
          "--terminal-graphics=sixel shows them in Windows Terminal\n",
          stderr);
    }
    return nullptr;
  }
  if (!wish.protocol && !wish.by_name) return nullptr;  // the console's protocol is not known
  const WindowsSession& session = devices_.session;
  // Redirected output would only collect the escape sequences as stray bytes.
  if (session.output_kind() != StreamKind::kTerminal || !session.output_has_virtual_terminal()) {
    return nullptr;
  }
  const HANDLE output = session.output();
  // The size is asked for again at each showing, so a resized console gets a fitting picture.
  return std::make_unique<WindowsTerminalPicture>(
      devices_.text, wish.protocol.value_or(TerminalProtocol::kSixel),
      [output] { return QueryWindowsTerminalSize(output); });
}

std::unique_ptr<PictureObserver> WindowsPictureHost::Window(bool) {
  return std::make_unique<GdiWindowPresenter>(devices_.keys, devices_.text, devices_.codeset,
                                              devices_.session.error_is_terminal());
}

}  // namespace fourier
