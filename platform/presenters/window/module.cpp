// The window presenter's module entry.
#include "platform/presenters/presenter_modules.hpp"
#include "platform/presenters/window/window_presenter.hpp"

extern "C" fourier::PictureObserver* FourierMakeWindowPresenter(fourier::FdKeySource& keys) {
  return new fourier::WindowPresenter(keys);
}
