// The two ways of showing the partial sums.
#pragma once

#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/console.hpp"
#include "plot/scene.hpp"

namespace fourier {

// One picture with every order S_0 ... S_n drawn over each other in yellow.
void DrawAllAtOnce(const SeriesSetup& setup, Graphics& graphics,
                   Evaluation evaluation = Evaluation::kFast, Framing framing = Framing::kFixed);

// One picture per order, each with its message, waiting for a line (Enter) and pausing 10 k ms
// after the picture of order k; once the input has ended, the waits end at once and the pauses
// are left out. Nothing at all for n < 0. The message is in the chosen language.
void DrawOneByOne(const SeriesSetup& setup, Graphics& graphics, Console& console,
                  Evaluation evaluation = Evaluation::kFast, Framing framing = Framing::kFixed);

}  // namespace fourier
