// Choosing the presenter.
#include "platform/presenters/presenters.hpp"

#if FOURIER_WITH_PRESENTERS
#include "platform/presenters/terminal/terminal_presenter.hpp"
#include "platform/presenters/window/window_presenter.hpp"
#endif

namespace fourier {

std::optional<DisplayKind> ParseDisplayKind(std::string_view name) {
  if (name == "auto") return DisplayKind::kAuto;
  if (name == "terminal") return DisplayKind::kTerminal;
  if (name == "window") return DisplayKind::kWindow;
  if (name == "none") return DisplayKind::kNone;
  return std::nullopt;
}

std::optional<TerminalProtocol> ParseTerminalProtocol(std::string_view name, bool& ok) {
  ok = true;
  if (name == "kitty") return TerminalProtocol::kKitty;
  if (name == "sixel") return TerminalProtocol::kSixel;
  if (name == "iterm2") return TerminalProtocol::kIterm2;
  if (name == "symbols") return TerminalProtocol::kSymbols;
  ok = name == "auto";
  return std::nullopt;
}

ChosenPresenter::ChosenPresenter(PresenterContext context, DisplayKind kind,
                                 std::optional<TerminalProtocol> protocol)
    : context_(context), kind_(kind), protocol_(protocol) {}

ChosenPresenter::~ChosenPresenter() = default;

#if FOURIER_WITH_PRESENTERS
bool ChosenPresenter::StartTerminal(bool only_with_pixels) {
  if (!context_.output_is_terminal) return false;
  const TerminalAbilities abilities = DetectTerminal(protocol_);
  if (only_with_pixels && abilities.protocol == TerminalProtocol::kSymbols) return false;
  presenter_ = std::make_unique<TerminalPresenter>(context_.terminal, context_.output_fd,
                                                   context_.output_is_terminal, abilities);
  chosen_ = DisplayKind::kTerminal;
  return presenter_->Start();
}

bool ChosenPresenter::StartWindow() {
  auto window = std::make_unique<WindowPresenter>(context_.keys);
  if (!window->Start()) return false;
  presenter_ = std::move(window);
  chosen_ = DisplayKind::kWindow;
  return true;
}
#else
// A build without presenters has nothing to show the pictures on: a terminal or a window asked
// for by name cannot start, and auto shows nothing.
bool ChosenPresenter::StartTerminal(bool) {
  return false;
}
bool ChosenPresenter::StartWindow() {
  return false;
}
#endif

bool ChosenPresenter::Start() {
  switch (kind_) {
    case DisplayKind::kNone:
      return true;
    case DisplayKind::kTerminal:
      return StartTerminal(false);
    case DisplayKind::kWindow:
      return StartWindow();
    case DisplayKind::kAuto:
      if (StartTerminal(!protocol_.has_value())) return true;
      if (StartWindow()) return true;
      StartTerminal(false);
      return true;  // with nothing to show them on, the pictures are only drawn (and saved)
  }
  return false;
}

void ChosenPresenter::ModeSet(const Screen& screen) {
  if (presenter_) presenter_->ModeSet(screen);
}
void ChosenPresenter::PictureFinished(const Screen& screen, std::string_view name) {
  if (presenter_) presenter_->PictureFinished(screen, name);
}
void ChosenPresenter::Changed(const Screen& screen) {
  if (presenter_) presenter_->Changed(screen);
}
void ChosenPresenter::Waiting(const Screen& screen) {
  if (presenter_) presenter_->Waiting(screen);
}
void ChosenPresenter::Poll(const Screen& screen) {
  if (presenter_) presenter_->Poll(screen);
}
void ChosenPresenter::RunEnded(const Screen& screen) {
  if (presenter_) presenter_->RunEnded(screen);
}

}  // namespace fourier
