// The two ways of showing the partial sums.
#pragma once

#include <span>

#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/console.hpp"
#include "plot/scene.hpp"

namespace fourier {

// The colours of chosen orders, one each in this sequence: never the grid's red, the axes' white
// or the black background; yellow (the curves' colour) and light blue first, the two ends of the
// blue-yellow axis that red-green colour blindness keeps, then colours that differ from those
// before them in lightness as well as in hue.
inline constexpr Colour kChosenOrderColours[] = {
    kYellow, kLightBlue, kLightMagenta, kLightGreen, kBrown,    kLightCyan, kMagenta,
    kGreen,  kLightGray, kBlue,         kLightRed,   kDarkGray, kCyan};

// One picture with every order S_0 ... S_n drawn over each other in yellow; with chosen orders
// (ascending, each at most n) those only, each in its colour of kChosenOrderColours, the higher
// on top, and their legend "S_1 S_3 ..." in the same colours in the top left.
void DrawAllAtOnce(const SeriesSetup& setup, Graphics& graphics,
                   Evaluation evaluation = Evaluation::kFast, Framing framing = Framing::kFixed,
                   std::span<const int> chosen_orders = {});

// One picture per order, each with its message, waiting for a line (Enter) and pausing 10 k ms
// after the picture of order k; once the input has ended, the waits end at once and the pauses
// are left out. Nothing at all for n < 0. The message is in the chosen language. With chosen
// orders, only their pictures.
void DrawOneByOne(const SeriesSetup& setup, Graphics& graphics, Console& console,
                  Evaluation evaluation = Evaluation::kFast, Framing framing = Framing::kFixed,
                  std::span<const int> chosen_orders = {});

}  // namespace fourier
