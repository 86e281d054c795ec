// The polylines of the pictures kept per pixel column, evaluated once per grid point, in pieces
// on all cores, and only where they can reach the screen: the same pixels as drawing segment by
// segment, far sooner, in memory that does not grow with the grid.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"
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

// Polylines through consecutive grid points, several curves over the same points, kept per pixel
// column. The points' columns grow along the grid, so those of one column come one after another;
// the segments between them are vertical and together cover the column from the lowest of their
// rows to the highest. So a column keeps, per curve, only its first and last row (the ends of
// the segments to its neighbour columns) and its lowest and highest, however many points it has.
class ColumnPolylines {
 public:
  explicit ColumnPolylines(std::size_t curves) : curves_(curves) {}

  // Room for this many more columns, so that adding them moves nothing.
  void Reserve(std::size_t columns);
  // The next point: its pixel column and its row on each curve (`curves` of them).
  void Add(std::int64_t column, const std::int64_t* rows);
  // The points of `next`, which follow these along the grid. Its columns are taken over as they
  // are, not copied.
  void Append(ColumnPolylines next);

  // The pixels of curves from ... to, each segment drawn as segment by segment drawing does,
  // from its right end to its left.
  PixelMask Pixels(int from, int to) const;
  // Those pixels set in the current colour: the same screen as filling them.
  void Draw(int from, int to, Graphics& graphics) const;

  std::size_t columns() const;

 private:
  struct Rows {
    std::int64_t first, last, lowest, highest;
  };
  // Consecutive columns, as one slice of the points found them: from `begin` on (a column
  // before it went to the piece before).
  struct Piece {
    std::size_t begin = 0;
    std::vector<std::int64_t> columns;
    std::vector<bool> several;  // whether the column has more than one point
    std::vector<Rows> rows;     // column by column, curve by curve
    bool empty() const { return begin == columns.size(); }
  };
  Piece& Last();
  // segment(x1, y1, x2, y2) for each segment of a curve, from its right end to its left.
  template <typename Segment>
  void ForEachSegment(std::size_t curve, Segment segment) const;
  // The pixels of one curve, added to `mask`.
  void AddCurvePixels(std::size_t curve, PixelMask& mask) const;
  Piece* LastWithColumns();  // nullptr when there are none

  std::size_t curves_;
  std::vector<Piece> pieces_;
};

// The polyline of the setup's function over the steps, by the mapping.
ColumnPolylines TargetPolyline(const SeriesSetup& setup, StepRange steps, const Mapping& mapping);

// The polylines of S_0 ... S_orders over the steps, by the mapping (none for orders < 0).
ColumnPolylines PartialSumPolylines(const SeriesSetup& setup, StepRange steps, int orders,
                                    const Mapping& mapping = kFixedMapping);

}  // namespace fourier
