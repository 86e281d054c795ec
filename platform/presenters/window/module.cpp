// The entry point by which the program makes a window presenter from the loaded module.
#include "platform/presenters/presenter_modules.hpp"
#include "platform/presenters/window/window_presenter.hpp"

extern "C" fourier::PictureObserver* FourierMakeWindowPresenter(
    const fourier::PresenterContext& context) {
  return new fourier::WindowPresenter(context.keys, context.terminal, context.codeset);
}
