// The grid of a picture fitted to the interval: lines at the multiples of a round step (1, 2 or 5
// times a power of ten), chosen so that their value labels have room, with the labels beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "plot/mapping.hpp"

namespace fourier {

// One grid line: its pixel column (vertical lines) or row (horizontal lines) and its label.
struct GridLine {
  std::int64_t pixel;
  std::string label;
};

// The label of a grid value: at most six significant digits, so a step's rounding never shows.
std::string GridLabel(Extended value);

// The smallest round step (1, 2 or 5 times a power of ten) at or above `lowest` (> 0).
Extended RoundStepAtLeast(Extended lowest);

// The vertical grid lines on the screen, at the multiples of the smallest round step whose
// neighbours leave room for the widest label between them.
std::vector<GridLine> VerticalGridLines(const Mapping& mapping);
// The horizontal grid lines on the screen, at least three text heights apart.
std::vector<GridLine> HorizontalGridLines(const Mapping& mapping);

// The red grid, the white axes through the origin and the labels: those of the vertical lines
// below the x-axis, right of their line; those of the horizontal lines right of the y-axis, below
// their line (the origin's once). White stays the current colour.
void DrawFittedGrid(Graphics& graphics, const Mapping& mapping);

}  // namespace fourier
