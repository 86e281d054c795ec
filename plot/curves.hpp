// The partial sums' polylines evaluated once per grid point, on all cores, and only where they
// can reach the screen: the same pixels as drawing segment by segment, far sooner.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/series.hpp"
#include "platform/graphics/screen.hpp"
#include "plot/mapping.hpp"

namespace fourier {

// The grid steps i = first ... last (step i joins x_{i-1} to x_i).
struct StepRange {
  std::int32_t first = 1;
  std::int32_t last = 0;
  bool empty() const { return first > last; }
};

// Every step of the grid.
StepRange AllSteps(const SeriesSetup& setup);

// The steps whose segments can have a pixel on the screen: the grid points' pixel columns grow
// with i, so those wholly left or right of the screen are the ones at either end.
StepRange OnScreenSteps(const SeriesSetup& setup, const Mapping& mapping = kFixedMapping);

// The pixels of S_0 ... S_orders at the grid points of the steps, by the mapping.
class CurveTable {
 public:
  CurveTable(const SeriesSetup& setup, StepRange steps, int orders,
             const Mapping& mapping = kFixedMapping);

  // The polylines of the orders from ... to, each segment drawn from its right end to its left.
  PixelMask Polylines(int from, int to) const;

 private:
  std::size_t points() const { return x_.size(); }

  StepRange steps_;
  int orders_;
  std::vector<std::int64_t> x_;  // pixel column of each point x_{first-1} ... x_last
  std::vector<std::int64_t> y_;  // pixel row of each point and order, point by point
};

}  // namespace fourier
