// The mappings of the pictures: the fixed one, and one fitted to the interval.
#include "plot/mapping.hpp"

namespace fourier {

std::int64_t ScreenColumn(Real x) {
  return kOriginX + std::int64_t{Round(kPixelsPerUnitX * x.value())};
}

std::int64_t ScreenRow(Real y) {
  return kOriginY - std::int64_t{Round(kPixelsPerUnitY * y.value())};
}

ScreenPoint ToScreen(Real x, Real y) {
  return {ScreenColumn(x), ScreenRow(y)};
}

void DrawSegment(Graphics& graphics, Real x1, Real y1, Real x2, Real y2) {
  const ScreenPoint first = ToScreen(x1, y1);
  const ScreenPoint second = ToScreen(x2, y2);
  graphics.Line(second.x, second.y, first.x, first.y);
}

std::int64_t Mapping::Column(Real x) const {
  return origin_x + std::int64_t{Round(pixels_per_unit_x * x.value())};
}

std::int64_t Mapping::Row(Real y) const {
  return origin_y - std::int64_t{Round(pixels_per_unit_y * y.value())};
}

Mapping FittedMapping(Real l) {
  // Half of 640 and of 350, exact in either type.
  const Extended half_width = Extended{kScreenWidth} / 2, half_height = Extended{kScreenHeight} / 2;
  const Extended reach_x = l.value() < 0 ? -l.value() : l.value();
  return {half_width / reach_x, half_height / kFittedReachY, kScreenWidth / 2, kScreenHeight / 2};
}

void DrawSegment(Graphics& graphics, const Mapping& mapping, Real x1, Real y1, Real x2, Real y2) {
  const ScreenPoint first{mapping.Column(x1), mapping.Row(y1)};
  const ScreenPoint second{mapping.Column(x2), mapping.Row(y2)};
  graphics.Line(second.x, second.y, first.x, first.y);
}

}  // namespace fourier
