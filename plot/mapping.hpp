// World coordinates to pixels, and segments between world points.
#pragma once

#include <cstdint>

#include "analysis/real.hpp"
#include "platform/graphics/graphics.hpp"

namespace fourier {

// 90 pixels per unit across, 80 up, the origin at pixel (300, 200), pixel Y growing downwards.
inline constexpr std::int32_t kPixelsPerUnitX = 90;
inline constexpr std::int32_t kPixelsPerUnitY = 80;
inline constexpr std::int32_t kOriginX = 300;
inline constexpr std::int32_t kOriginY = 200;

// A pixel position. The coordinates are not cut to 16 bits, so a point far off the screen
// stays off it.
struct ScreenPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};

// X = 300 + Round(90 x), Y = 200 - Round(80 y).
ScreenPoint ToScreen(Real x, Real y);
std::int64_t ScreenColumn(Real x);  // X alone
std::int64_t ScreenRow(Real y);     // Y alone

// One line in the current colour, drawn from the second point to the first.
void DrawSegment(Graphics& graphics, Real x1, Real y1, Real x2, Real y2);

// A mapping of the same form with other numbers: X = origin_x + Round(pixels_per_unit_x x),
// Y = origin_y - Round(pixels_per_unit_y y).
struct Mapping {
  Extended pixels_per_unit_x;
  Extended pixels_per_unit_y;
  std::int64_t origin_x;
  std::int64_t origin_y;

  std::int64_t Column(Real x) const;
  std::int64_t Row(Real y) const;
};

// The fixed mapping above, as a Mapping: the same pixels as ToScreen.
inline constexpr Mapping kFixedMapping{kPixelsPerUnitX, kPixelsPerUnitY, kOriginX, kOriginY};

// The values -kFittedReachY ... kFittedReachY fill the height of a fitted picture.
inline constexpr Extended kFittedReachY = 1.5L;

// (-|l|, |l|) across the screen's width and -1.5 ... 1.5 across its height, the origin in the
// middle; l must not be 0.
Mapping FittedMapping(Real l);

// DrawSegment with the given mapping.
void DrawSegment(Graphics& graphics, const Mapping& mapping, Real x1, Real y1, Real x2, Real y2);

}  // namespace fourier
