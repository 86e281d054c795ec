// The choice of presenter at the first picture, the same on every front end.
#include "platform/presenters/presenters.hpp"

#include <utility>

namespace fourier {

ChosenPresenter::ChosenPresenter(PictureHost& host, DisplayKind kind,
                                 std::optional<TerminalProtocol> protocol)
    : host_(host), kind_(kind), protocol_(protocol) {}

ChosenPresenter::~ChosenPresenter() = default;

bool ChosenPresenter::Started(std::unique_ptr<PictureObserver> made, DisplayKind kind) {
  host_.AfterPresenterCall();
  if (!made) return false;
  if (!formula_.empty()) {
    made->FunctionShown(formula_);
    host_.AfterPresenterCall();
  }
  const bool started = made->Start();
  host_.AfterPresenterCall();
  if (!started) return false;
  presenter_ = std::move(made);
  chosen_ = kind;
  return true;
}

bool ChosenPresenter::StartTextSide(bool only_with_pixels) {
  const TextSideWish wish{protocol_, only_with_pixels, kind_ == DisplayKind::kTerminal};
  return Started(host_.TextSide(wish), DisplayKind::kTerminal);
}

bool ChosenPresenter::StartWindow() {
  return Started(host_.Window(kind_ == DisplayKind::kWindow), DisplayKind::kWindow);
}

bool ChosenPresenter::Start() {
  switch (kind_) {
    case DisplayKind::kNone:
      return true;
    case DisplayKind::kTerminal:
      return StartTextSide(false);
    case DisplayKind::kWindow:
      return StartWindow();
    case DisplayKind::kAuto:
      // A protocol asked for is taken as it is; the terminal's own is taken only with pixels.
      if (StartTextSide(!protocol_.has_value())) return true;
      if (StartWindow()) return true;
      StartTextSide(false);
      return true;  // with nothing to show them on, the pictures are only drawn (and saved)
  }
  return false;
}

// Each moment reaches the presenter, and what the program's devices threw meanwhile is thrown
// here.
void ChosenPresenter::ModeSet(const Screen& screen) {
  Forward([&] { presenter_->ModeSet(screen); });
}
void ChosenPresenter::PictureFinished(const Screen& screen, std::string_view name) {
  Forward([&] { presenter_->PictureFinished(screen, name); });
}
void ChosenPresenter::OrderShown(int order, int highest, OrderView view) {
  Forward([&] { presenter_->OrderShown(order, highest, view); });
}
void ChosenPresenter::FunctionShown(std::string_view formula) {
  formula_ = formula;
  Forward([&] { presenter_->FunctionShown(formula); });
}
void ChosenPresenter::Changed(const Screen& screen) {
  Forward([&] { presenter_->Changed(screen); });
}
void ChosenPresenter::Waiting(const Screen& screen) {
  Forward([&] { presenter_->Waiting(screen); });
}
void ChosenPresenter::Poll(const Screen& screen) {
  Forward([&] { presenter_->Poll(screen); });
}
void ChosenPresenter::RunEnded(const Screen& screen, int exit_code) {
  Forward([&] { presenter_->RunEnded(screen, exit_code); });
}

}  // namespace fourier
