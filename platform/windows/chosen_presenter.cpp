// The choice of presenter on Windows at the first picture.
#include "platform/windows/chosen_presenter.hpp"

#include <cstdio>

#include "platform/windows/console_picture.hpp"
#include "platform/windows/window_presenter.hpp"

namespace fourier {

WindowsChosenPresenter::WindowsChosenPresenter(WindowsDevices devices, DisplayKind kind,
                                               std::optional<TerminalProtocol> protocol)
    : devices_(devices), kind_(kind), protocol_(protocol) {}

WindowsChosenPresenter::~WindowsChosenPresenter() = default;

// Only creates the console presenter; Start must still start it. On false presenter_ stays as it
// was, so the caller must not use it then.
bool WindowsChosenPresenter::StartConsole() {
  // An empty protocol_ does not equal kSymbols, so an unnamed protocol gets past this check and
  // becomes sixel below.
  if (protocol_ == TerminalProtocol::kSymbols) {
    std::fputs(
        "fourier: this program shows no pictures of symbols (they need libchafa); "
        "--terminal-graphics=sixel shows them in Windows Terminal\n",
        stderr);
    return false;
  }
  const ConsoleSession& session = devices_.session;
  if (session.output_kind() != StreamKind::kConsole || !session.output_has_virtual_terminal()) {
    return false;
  }
  const HANDLE output = session.output();
  // The lambda copies the handle, since the local session reference ends with this call, and the
  // presenter asks for the size again at each showing, so a resized console is followed.
  presenter_ = std::make_unique<ConsolePicturePresenter>(
      devices_.display, protocol_.value_or(TerminalProtocol::kSixel),
      [output] { return QueryConsoleSize(output); });
  return true;
}

bool WindowsChosenPresenter::StartWindow() {
  auto window = std::make_unique<WindowPresenter>(devices_.keys, devices_.display, devices_.codeset,
                                                  devices_.session.error_is_console());
  // The window is stored only once it has started; a failed one is destroyed here and never
  // receives a forwarded call.
  if (!window->Start()) return false;
  presenter_ = std::move(window);
  return true;
}

bool WindowsChosenPresenter::Start() {
  switch (kind_) {
    case DisplayKind::kNone:
      return true;
    case DisplayKind::kTerminal:
      // The && keeps a null presenter_ from being called when StartConsole refuses.
      return StartConsole() && presenter_->Start();
    case DisplayKind::kWindow:
      return StartWindow();
    case DisplayKind::kAuto:
      // Symbols are ruled out before StartConsole so that auto goes on to a window without
      // printing the message. With sixel named and output sent to a file, StartConsole returns
      // false and a window is tried too; but once the console is chosen, its own Start decides,
      // with no window after a failure.
      if (protocol_ && protocol_ != TerminalProtocol::kSymbols && StartConsole()) {
        return presenter_->Start();
      }
      StartWindow();
      return true;  // with nothing to show them on, the pictures are only drawn (and saved)
  }
  return false;
}

// presenter_ is null for kNone, or when auto found no window; this and the forwards below then do
// nothing.
void WindowsChosenPresenter::ModeSet(const Screen& screen) {
  if (presenter_) presenter_->ModeSet(screen);
}
void WindowsChosenPresenter::PictureFinished(const Screen& screen, std::string_view name) {
  if (presenter_) presenter_->PictureFinished(screen, name);
}
void WindowsChosenPresenter::Changed(const Screen& screen) {
  if (presenter_) presenter_->Changed(screen);
}
void WindowsChosenPresenter::Waiting(const Screen& screen) {
  if (presenter_) presenter_->Waiting(screen);
}
void WindowsChosenPresenter::Poll(const Screen& screen) {
  if (presenter_) presenter_->Poll(screen);
}
void WindowsChosenPresenter::RunEnded(const Screen& screen, int exit_code) {
  if (presenter_) presenter_->RunEnded(screen, exit_code);
}

}  // namespace fourier
