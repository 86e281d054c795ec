// The choice of presenter at the first picture, with the modules that bring libchafa and SDL2
// loaded only then.
#include "platform/presenters/presenters.hpp"

#include <utility>

#if FOURIER_WITH_PRESENTERS
#include "platform/graphics/modules.hpp"
#include "platform/presenters/presenter_modules.hpp"
#endif

namespace fourier {

// Every call that reaches the program's terminal or keys goes through here, except IsTerminalOf
// and SetPump. Once pending_ is set, later calls are dropped, so the first exception stays the one
// kept until RethrowPending takes it.
template <typename Call>
bool ModuleGuard::Kept(Call&& call) noexcept {
  if (pending_) return false;
  try {
    std::forward<Call>(call)();
    return true;
  } catch (...) {
    pending_ = std::current_exception();
  }
  return false;
}

void ModuleGuard::Clear() noexcept {
  Kept([&] { terminal_.Clear(); });
}
void ModuleGuard::Write(std::string_view cp866) noexcept {
  Kept([&] { terminal_.Write(cp866); });
}
void ModuleGuard::Flush() noexcept {
  Kept([&] { terminal_.Flush(); });
}
// A skipped or failed call leaves `written` false, the same answer as a write that returned false;
// ending() tells a module which it was.
bool ModuleGuard::WriteRaw(std::string_view bytes) noexcept {
  bool written = false;
  Kept([&] { written = terminal_.WriteRaw(bytes); });
  return written;
}

// Goes past Kept, so it still answers while the run is ending. Nothing catches here: an exception
// from keys_ would terminate the program.
bool ModuleGuard::IsTerminalOf(int output_fd) const noexcept {
  return keys_.IsTerminalOf(output_fd);
}
void ModuleGuard::ReadAnswers(int timeout_ms, AnswersCompleteFunction complete,
                              AnswerSink& sink) noexcept {
  // The answers are handed over inside the guarded call, so a temporary result outlives Take. When
  // the read throws or is skipped, `sink` is not called at all.
  Kept([&] { sink.Take(keys_.ReadAnswers(timeout_ms, complete)); });
}
std::optional<Key> ModuleGuard::Read() noexcept {
  std::optional<Key> key;
  Kept([&] { key = keys_.Read(); });
  return key;
}
void ModuleGuard::Inject(Key key) noexcept {
  Kept([&] { keys_.Inject(key); });
}
void ModuleGuard::InjectText(std::string_view utf8) noexcept {
  Kept([&] { keys_.InjectText(utf8); });
}

// May be called only when no module frame is left on the stack. The exchange empties pending_
// before the throw, so the same exception is not raised twice and the guard passes calls on again.
void ModuleGuard::RethrowPending() {
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

ChosenPresenter::ChosenPresenter(PresenterContext context, DisplayKind kind,
                                 std::optional<TerminalProtocol> protocol)
    : context_(context), guard_(context.terminal, context.keys), kind_(kind), protocol_(protocol) {}

// Members are destroyed in reverse order: presenter_ goes before guard_, so a presenter may still
// write through the guard while it is being deleted.
ChosenPresenter::~ChosenPresenter() = default;

#if FOURIER_WITH_PRESENTERS
// The one guard serves as both terminal and keys, so a failure in either stops the calls to both.
// It is passed by reference and must outlive the presenter.
ModuleContext ChosenPresenter::ForModules() {
  return {guard_, guard_, context_.output_fd, context_.output_is_terminal, context_.codeset};
}

bool ChosenPresenter::StartTerminal(bool only_with_pixels) {
  // Tested before the load, so redirected output does not bring in libchafa.
  if (!context_.output_is_terminal) return false;
  auto* make = LoadEntry<decltype(FourierMakeTerminalPresenter)>(kTerminalPresenterModule,
                                                                 "FourierMakeTerminalPresenter");
  if (make == nullptr) return false;
  presenter_.reset(make(ForModules(), protocol_, only_with_pixels));
  // Making the presenter may already ask the terminal questions. A break thrown meanwhile has to
  // surface before the null test, or auto would take it for a missing protocol and go on to open a
  // window.
  guard_.RethrowPending();
  if (!presenter_) return false;
  chosen_ = DisplayKind::kTerminal;
  const bool started = presenter_->Start();
  guard_.RethrowPending();
  return started;
}

bool ChosenPresenter::StartWindow() {
  auto* make = LoadEntry<decltype(FourierMakeWindowPresenter)>(kWindowPresenterModule,
                                                               "FourierMakeWindowPresenter");
  if (make == nullptr) return false;
  // Held locally until it has started: a window that fails, or a rethrown exception, deletes it
  // and leaves presenter_ and chosen_ as they were.
  std::unique_ptr<PictureObserver> window(make(ForModules()));
  const bool started = window && window->Start();
  guard_.RethrowPending();
  if (!started) return false;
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
      // Without a named protocol only a pixel protocol is accepted at this step. A named one, even
      // symbols, passes false and so comes before the window.
      if (StartTerminal(!protocol_.has_value())) return true;
      if (StartWindow()) return true;
      StartTerminal(false);
      return true;  // with nothing to show them on, the pictures are only drawn (and saved)
  }
  return false;
}

// Each moment reaches the presenter, and what the program's terminal or keys threw meanwhile is
// thrown here.
void ChosenPresenter::ModeSet(const Screen& screen) {
  Forward([&] { presenter_->ModeSet(screen); });
}
void ChosenPresenter::PictureFinished(const Screen& screen, std::string_view name) {
  Forward([&] { presenter_->PictureFinished(screen, name); });
}
void ChosenPresenter::OrderShown(int order, int highest, OrderView view) {
  Forward([&] { presenter_->OrderShown(order, highest, view); });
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
