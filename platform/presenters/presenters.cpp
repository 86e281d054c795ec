// The choice of presenter at the first picture, with the modules that bring libchafa and SDL2
// loaded only then.
#include "platform/presenters/presenters.hpp"

#if FOURIER_WITH_PRESENTERS
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files/files.hpp"
#include "platform/presenters/presenter_modules.hpp"
#endif

namespace fourier {

ChosenPresenter::ChosenPresenter(PresenterContext context, DisplayKind kind,
                                 std::optional<TerminalProtocol> protocol)
    : context_(context), kind_(kind), protocol_(protocol) {}

ChosenPresenter::~ChosenPresenter() = default;

#if FOURIER_WITH_PRESENTERS
namespace {

// Looks a module's entry up, loading the module beside the program or in the installed
// module folder. A module is never closed: its objects live to the end of the run.
void* ModuleEntry(const char* module, const char* entry) {
  // The build tree keeps the modules beside the program.
  const std::string directory = ProgramDirectory().value_or(".");
  const std::string beside = directory + "/" + module;
  const std::string installed = directory + "/" FOURIER_MODULE_DIR "/" + module;
  for (const std::string& path : {beside, installed}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "fourier: %s\n", dlerror());
      return nullptr;
    }
    return dlsym(handle, entry);
  }
  std::fprintf(stderr, "fourier: the module %s is missing\n", module);
  return nullptr;
}

template <typename Entry>
Entry* LoadEntry(const char* module, const char* entry) {
  static void* const found = ModuleEntry(module, entry);
  return reinterpret_cast<Entry*>(found);
}

}  // namespace

bool ChosenPresenter::StartTerminal(bool only_with_pixels) {
  if (!context_.output_is_terminal) return false;
  auto* make = LoadEntry<decltype(FourierMakeTerminalPresenter)>(kTerminalPresenterModule,
                                                                 "FourierMakeTerminalPresenter");
  if (make == nullptr) return false;
  presenter_.reset(make(context_, protocol_, only_with_pixels));
  if (!presenter_) return false;
  chosen_ = DisplayKind::kTerminal;
  return presenter_->Start();
}

bool ChosenPresenter::StartWindow() {
  auto* make = LoadEntry<decltype(FourierMakeWindowPresenter)>(kWindowPresenterModule,
                                                               "FourierMakeWindowPresenter");
  if (make == nullptr) return false;
  std::unique_ptr<PictureObserver> window(make(context_));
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
void ChosenPresenter::OrderShown(int order, int highest, OrderView view) {
  if (presenter_) presenter_->OrderShown(order, highest, view);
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
void ChosenPresenter::RunEnded(const Screen& screen, int exit_code) {
  if (presenter_) presenter_->RunEnded(screen, exit_code);
}

}  // namespace fourier
