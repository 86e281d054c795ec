// The terminal's presenters made in their modules, with the program's devices guarded.
#include "platform/presenters/module_host.hpp"

#include <utility>

#if FOURIER_WITH_PRESENTERS
#include "platform/graphics/modules.hpp"
#include "platform/presenters/presenter_modules.hpp"
#endif

namespace fourier {

// Stands between a presenter module and the program's terminal and keys. Nearly each device call a
// module makes goes through Kept, which stores an exception in pending_ instead of letting it
// leave the noexcept method. From then on Kept drops calls until RethrowPending, run by
// ChosenPresenter through AfterPresenterCall, throws the exception on the program's side.
// ModuleHost makes the presenters from the modules' entries and hands them this guard as both
// terminal and keys.
template <typename Call>
bool ModuleGuard::Kept(Call&& call) noexcept {
  // A later failure cannot overwrite the first: if Write throws, a following Flush is not even
  // tried.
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
void ModuleGuard::Write(std::string_view utf8) noexcept {
  Kept([&] { terminal_.Write(utf8); });
}
void ModuleGuard::Flush() noexcept {
  Kept([&] { terminal_.Flush(); });
}
bool ModuleGuard::WriteRaw(std::string_view bytes) noexcept {
  // Stays false when the call is dropped or throws.
  bool written = false;
  Kept([&] { written = terminal_.WriteRaw(bytes); });
  return written;
}

// Const, so it cannot use Kept, which may set pending_; it answers even while the run is ending.
bool ModuleGuard::IsTerminalOf(int output_fd) const noexcept {
  return keys_.IsTerminalOf(output_fd);
}
void ModuleGuard::ReadAnswers(int timeout_ms, AnswersCompleteFunction complete,
                              AnswerSink& sink) noexcept {
  // The sink gets nothing if the read is dropped or throws.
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

void ModuleGuard::SetPump(Pump* pump) noexcept {
  // The key source lets go of the old adapter before reset destroys it. Not going through Kept
  // lets a module withdraw its pump even after a failure.
  keys_.SetPump(nullptr);
  pump_.reset();
  if (pump == nullptr) return;
  keys_.SetPump(&pump_.emplace(*pump));
}

void ModuleGuard::RethrowPending() {
  // Emptied before the throw, so the exception comes out once and later calls run again.
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

#if FOURIER_WITH_PRESENTERS
ModuleContext ModuleHost::ForModules() {
  // Both references name one guard, so a failed write also stops key reads.
  return {guard_, guard_, devices_.output_fd, devices_.output_is_terminal, devices_.codeset};
}

std::unique_ptr<PictureObserver> ModuleHost::TextSide(const TextSideWish& wish) {
  // Under kAuto, null here moves ChosenPresenter on to the window.
  if (!devices_.output_is_terminal) return nullptr;
  auto* make = LoadEntry<decltype(FourierMakeTerminalPresenter)>(kTerminalPresenterModule,
                                                                 "FourierMakeTerminalPresenter");
  if (make == nullptr) return nullptr;
  return std::unique_ptr<PictureObserver>(make(ForModules(), wish.protocol, wish.only_with_pixels));
}

std::unique_ptr<PictureObserver> ModuleHost::Window(bool by_name) {
  auto* make = LoadEntry<decltype(FourierMakeWindowPresenter)>(kWindowPresenterModule,
                                                               "FourierMakeWindowPresenter");
  if (make == nullptr) return nullptr;
  return std::unique_ptr<PictureObserver>(make(ForModules(), by_name));
}
#else
// A build without presenters has nothing to show the pictures on: a terminal or a window asked
// for by name cannot start, and auto shows nothing.
std::unique_ptr<PictureObserver> ModuleHost::TextSide(const TextSideWish&) {
  return nullptr;
}
std::unique_ptr<PictureObserver> ModuleHost::Window(bool) {
  return nullptr;
}
#endif

}  // namespace fourier
