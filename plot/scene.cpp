// A picture drawn: the grid, the axes and their labels, the function and a partial sum.
#include "plot/scene.hpp"

#include "analysis/grid_walk.hpp"
#include "plot/curves.hpp"
#include "plot/fitted_grid.hpp"
#include "plot/mapping.hpp"

namespace fourier {
namespace {

constexpr int kGridReach = 10;       // grid lines at the integers -10 ... 10
constexpr Extended kLineReach = 50;  // each running from -50 to 50

Real Stored(Extended x) {
  return Real::Store(x);
}

void DrawGridAndAxes(Graphics& graphics) {
  graphics.SetColor(kRed);
  for (int i = -kGridReach; i <= kGridReach; ++i) {
    DrawSegment(graphics, kFixedMapping, Stored(-kLineReach), Stored(i), Stored(kLineReach),
                Stored(i));
    DrawSegment(graphics, kFixedMapping, Stored(i), Stored(-kLineReach), Stored(i),
                Stored(kLineReach));
  }
  graphics.SetColor(kWhite);
  DrawSegment(graphics, kFixedMapping, Stored(-kLineReach), Real{}, Stored(kLineReach), Real{});
  DrawSegment(graphics, kFixedMapping, Real{}, Stored(-kLineReach), Real{}, Stored(kLineReach));
  graphics.OutTextXY(390, 205, "1");  // below the x-axis at x = 1
  graphics.OutTextXY(305, 120, "1");  // right of the y-axis at y = 1
}

// Joins the values of `curve` at neighbouring grid points x_{i-1}, x_i (rounded to Real).
template <typename Curve>
void DrawOverGrid(const SeriesSetup& setup, Graphics& graphics, const Mapping& mapping,
                  StepRange steps, Curve curve) {
  ForEachPoint(steps.first, steps.last, [&](std::int32_t i) {
    const Real left = Stored(GridPoint(setup, i - 1));
    const Real right = Stored(GridPoint(setup, i));
    DrawSegment(graphics, mapping, left, curve(left), right, curve(right));
  });
}

bool Fitted(const SeriesSetup& setup, Framing framing) {
  return framing == Framing::kFitted && setup.l.value() != 0;
}

}  // namespace

Mapping PictureMapping(const SeriesSetup& setup, Framing framing) {
  return Fitted(setup, framing) ? FittedMapping(setup.l) : kFixedMapping;
}

void DrawScene(const SeriesSetup& setup, Graphics& graphics, Evaluation evaluation,
               Framing framing) {
  graphics.InitGraph(kEgaDriver, kEgaHighMode);
  const Mapping mapping = PictureMapping(setup, framing);
  if (Fitted(setup, framing)) {
    DrawFittedGrid(graphics, mapping);
  } else {
    DrawGridAndAxes(graphics);
  }
  if (evaluation == Evaluation::kFast) {
    TargetPolyline(setup, OnScreenSteps(setup, mapping), mapping).Draw(0, 0, graphics);
  } else {
    DrawOverGrid(setup, graphics, mapping, AllSteps(setup),
                 [&](Real x) { return TargetValue(setup, x); });
  }
}

void DrawApproximation(const SeriesSetup& setup, Graphics& graphics, std::int16_t k,
                       Framing framing) {
  DrawOverGrid(setup, graphics, PictureMapping(setup, framing), AllSteps(setup),
               [&](Real x) { return PartialSum(setup, x, k); });
}

}  // namespace fourier
