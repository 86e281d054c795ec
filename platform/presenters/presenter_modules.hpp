// The entry points of the presenter modules. Each presenter is a loadable module of its own,
// opened when a picture first needs it, so that a run that shows no picture does not load
// libchafa, SDL2 and everything they bring. What crosses them: module_boundary.hpp.
#pragma once

#include <optional>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/module_boundary.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"

// A new terminal presenter for the context's terminal, or null when only a pixel protocol was
// wanted and the terminal has none (or it could not be made). The caller owns it.
FOURIER_MODULE_ENTRY fourier::PictureObserver* FourierMakeTerminalPresenter(
    const fourier::ModuleContext& context, const std::optional<fourier::TerminalProtocol>& protocol,
    bool only_with_pixels) noexcept;

// A new window presenter whose keyboard types into the context's keys, beside the context's
// terminal (or null when it could not be made); with `tell_why_not`, a window that cannot be
// opened says why. The caller owns it.
FOURIER_MODULE_ENTRY fourier::PictureObserver* FourierMakeWindowPresenter(
    const fourier::ModuleContext& context, bool tell_why_not) noexcept;

namespace fourier {
inline constexpr const char* kTerminalPresenterModule = "fourier-terminal-images.so";
inline constexpr const char* kWindowPresenterModule = "fourier-window.so";
}  // namespace fourier
