// The entry point by which the program makes a window presenter from the loaded module.
#include "platform/presenters/presenter_modules.hpp"
#include "platform/presenters/window/window_presenter.hpp"

FOURIER_MODULE_ENTRY fourier::PictureObserver* FourierMakeWindowPresenter(
    const fourier::ModuleContext& context) noexcept {
  using namespace fourier;
  return MadeInModule([&] {
    return std::make_unique<WindowPresenter>(context.keys, context.terminal, context.codeset);
  });
}
