// The content of a picture: grid, axes, labels and the step function, and one partial sum.
#pragma once

#include <cstdint>

#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"
#include "plot/mapping.hpp"

namespace fourier {

// How the curves are evaluated: kDirect segment by segment over the whole grid, each end afresh;
// kFast only where the curves can reach the screen, kept per pixel column, the partial sums once
// per grid point on all cores. Both give the same pixels; kDirect is kept to show it.
enum class Evaluation { kFast, kDirect };

// The scale of the pictures: kFixed 90 pixels per unit across and 80 up with the unit grid;
// kFitted (-l, l) across the width and -1.5 ... 1.5 across the height, with a grid at round steps
// labelled with its values (for l = 0, which has no width, the fixed scale).
enum class Framing { kFixed, kFitted };

// The mapping of the pictures for the setup's interval.
Mapping PictureMapping(const SeriesSetup& setup, Framing framing);

// Sets the graphics mode, then draws the red unit grid, the white axes, the two "1" labels and
// the step function in white (fitted: the round grid and its labels instead of the unit grid
// and its labels); white stays the current colour.
void DrawScene(const SeriesSetup& setup, Graphics& graphics,
               Evaluation evaluation = Evaluation::kFast, Framing framing = Framing::kFixed);

// The polyline of S_k over the grid, in the current colour.
void DrawApproximation(const SeriesSetup& setup, Graphics& graphics, std::int16_t k,
                       Framing framing = Framing::kFixed);

}  // namespace fourier
