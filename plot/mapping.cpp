// The fixed mapping of the pictures.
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

}  // namespace fourier
