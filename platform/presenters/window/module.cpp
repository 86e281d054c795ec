// The entry point by which the program makes a window presenter from the loaded module.
#include "platform/presenters/presenter_modules.hpp"
#include "platform/presenters/window/sdl_window.hpp"

FOURIER_MODULE_ENTRY fourier::PictureObserver* FourierMakeWindowPresenter(
    const fourier::ModuleContext& context, bool tell_why_not) noexcept {
  using namespace fourier;
  return MadeInModule([&] {
    return std::make_unique<SdlWindowPresenter>(context.keys, context.terminal, context.codeset,
                                                tell_why_not);
  });
}
