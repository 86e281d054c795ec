// The content of a picture: grid, axes, labels and the step function, and one partial sum.
#pragma once

#include <cstdint>

#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"

namespace fourier {

// How the curves are evaluated: kDirect segment by segment over the whole grid, each end afresh;
// kFast once per grid point, on all cores, only where the curves can reach the screen. Both give
// the same pixels; kDirect is kept to show it.
enum class Evaluation { kFast, kDirect };

// Sets the graphics mode, then draws the red unit grid, the white axes, the two "1" labels and
// the step function in white; white stays the current colour.
void DrawScene(const SeriesSetup& setup, Graphics& graphics,
               Evaluation evaluation = Evaluation::kFast);

// The polyline of S_k over the grid, in the current colour.
void DrawApproximation(const SeriesSetup& setup, Graphics& graphics, std::int16_t k);

}  // namespace fourier
