// The mappings of the pictures: the fixed one, and one fitted to the interval.
#include "plot/mapping.hpp"

namespace fourier {

Mapping FittedMapping(Real l) {
  // Half of 640 and of 350, exact in either type.
  const Extended half_width = Extended{kScreenWidth} / 2, half_height = Extended{kScreenHeight} / 2;
  const Extended reach_x = l.value() < 0 ? -l.value() : l.value();
  return {half_width / reach_x, half_height / kFittedReachY, kScreenWidth / 2, kScreenHeight / 2};
}

void DrawSegment(Graphics& graphics, const Mapping& mapping, Real x1, Real y1, Real x2, Real y2) {
  const ScreenPoint first = mapping.Point(x1, y1);
  const ScreenPoint second = mapping.Point(x2, y2);
  graphics.Line(second.x, second.y, first.x, first.y);
}

}  // namespace fourier
