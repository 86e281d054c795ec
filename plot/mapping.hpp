// World coordinates to pixels, and segments between world points.
#pragma once

#include <cstdint>

#include "analysis/real.hpp"
#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"

namespace fourier {

// A pixel position. The coordinates are not cut to 16 bits, so a point far off the screen
// stays off it.
struct ScreenPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};

// World coordinates to pixels: X = origin_x + Round(pixels_per_unit_x x),
// Y = origin_y - Round(pixels_per_unit_y y), pixel Y growing downwards.
struct Mapping {
  Extended pixels_per_unit_x;
  Extended pixels_per_unit_y;
  std::int64_t origin_x;
  std::int64_t origin_y;

  // Inline: a picture maps a row per order at every drawn point.
  std::int64_t Column(Real x) const {
    return origin_x + std::int64_t{Round(pixels_per_unit_x * x.value())};
  }
  std::int64_t Row(Real y) const { return RowScale().Of(y); }
  // The rows as the analysis puts values on a scale (analysis/series.hpp).
  IntegerScale RowScale() const { return {pixels_per_unit_y, origin_y}; }
  ScreenPoint Point(Real x, Real y) const { return {Column(x), Row(y)}; }
};

// The pictures' own scale: 90 pixels per unit across, 80 up, the origin at pixel (300, 200).
inline constexpr Mapping kFixedMapping{90, 80, 300, 200};

// The point of (x, y) by the fixed mapping.
inline ScreenPoint ToScreen(Real x, Real y) {
  return kFixedMapping.Point(x, y);
}

// The values -kFittedReachY ... kFittedReachY fill the height of a fitted picture.
inline constexpr Extended kFittedReachY = 1.5L;

// (-|l|, |l|) across the screen's width and -1.5 ... 1.5 across its height, the origin in the
// middle; l must not be 0.
Mapping FittedMapping(Real l);

// One line in the current colour between the pixels of two world points by the mapping, drawn
// from the second point to the first.
void DrawSegment(Graphics& graphics, const Mapping& mapping, Real x1, Real y1, Real x2, Real y2);

}  // namespace fourier
