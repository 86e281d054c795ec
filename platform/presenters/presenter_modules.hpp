// The entry points of the presenter modules. Each presenter is a loadable module of its own,
// opened when a picture first needs it, so that a run that shows no picture does not load
// libchafa, SDL2 and everything they bring.
#pragma once

#include <optional>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"
#include "platform/terminal/fd_key_source.hpp"

extern "C" {

// A new terminal presenter for the context's terminal, or null when only a pixel protocol was
// wanted and the terminal has none. The caller owns it.
fourier::PictureObserver* FourierMakeTerminalPresenter(
    const fourier::PresenterContext& context,
    const std::optional<fourier::TerminalProtocol>& protocol, bool only_with_pixels);

// A new window presenter whose keyboard types into the context's keys, beside the context's
// terminal. The caller owns it.
fourier::PictureObserver* FourierMakeWindowPresenter(const fourier::PresenterContext& context);
}

namespace fourier {
inline constexpr const char* kTerminalPresenterModule = "fourier-terminal-images.so";
inline constexpr const char* kWindowPresenterModule = "fourier-window.so";
}  // namespace fourier
