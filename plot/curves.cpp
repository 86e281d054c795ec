// The polylines of the pictures per pixel column: the step function's found column by column,
// the partial sums' computed in pieces on all cores.
#include "plot/curves.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "platform/threads/parallel.hpp"
#include "plot/mapping.hpp"

namespace fourier {
namespace {

// Below this, a thread costs more than it saves: a point's orders are a few microseconds' work.
constexpr std::size_t kPointsPerSlice = 128;
// How often a slice looks whether it is to stop (a few hundred microseconds of work between).
constexpr std::size_t kPointsBetweenLooks = 64;
// Below this many curves a picture's pixels are found on one thread.
constexpr std::size_t kCurvesPerSlice = 16;
// The points whose partial sums are computed together (a multiple of which is
// kPointsBetweenLooks).
constexpr std::size_t kPointsAtOnce = 16;
static_assert(kPointsBetweenLooks % kPointsAtOnce == 0);

Real GridReal(const SeriesSetup& setup, std::int64_t i) {
  return Real::Store(GridPoint(setup, static_cast<std::int32_t>(i)));
}

std::int64_t Column(const SeriesSetup& setup, const Mapping& mapping, std::int64_t i) {
  return mapping.Column(GridReal(setup, i));
}

// The first i in [low, high] with predicate(i) true, for a predicate false then true;
// high + 1 when it is never true.
template <typename Predicate>
std::int64_t FirstWhere(std::int64_t low, std::int64_t high, Predicate predicate) {
  std::int64_t lo = low, hi = high + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (predicate(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// How many pixel columns the grid points first ... first + count - 1 can have: the columns grow
// with the points, by the scale times the distance between the ends (and one for each end's
// rounding) in all. Only an estimate for the room to keep, found in long double without rounding
// to integers, which may fail where a point is far off the screen (that is for the drawing to
// find, in its order).
std::size_t ColumnsAtMost(const SeriesSetup& setup, const Mapping& mapping, std::int64_t first,
                          std::size_t count) {
  if (count == 0) return 0;
  const auto left = static_cast<long double>(GridReal(setup, first).value());
  const auto right = static_cast<long double>(
      GridReal(setup, first + static_cast<std::int64_t>(count) - 1).value());
  const auto scale = static_cast<long double>(mapping.pixels_per_unit_x);
  const long double reach = scale * right - scale * left;
  constexpr long double kMargin = 3;
  if (!(reach >= 0 && reach + kMargin < static_cast<long double>(count))) return count;
  return static_cast<std::size_t>(reach + kMargin);
}

// Adds the grid points first ... first + count - 1 with their partial sums' rows to `polylines`
// (one curve per order), unless a stop is requested on the way.
void AddPartialSums(const SeriesSetup& setup, const Mapping& mapping, std::int64_t first,
                    std::size_t count, StopToken stop, std::size_t orders,
                    ColumnPolylines& polylines) {
  polylines.Reserve(ColumnsAtMost(setup, mapping, first, count));
  std::array<Real, kPointsAtOnce> xs;
  std::vector<Real> sums;  // where the rows are not found with the sums
  std::vector<std::int64_t> rows(kPointsAtOnce * orders);
  for (std::size_t p = 0; p < count; p += kPointsAtOnce) {
    if (p % kPointsBetweenLooks == 0 && stop.stop_requested()) return;
    const std::size_t points = std::min(kPointsAtOnce, count - p);
    for (std::size_t q = 0; q < points; ++q) {
      xs[q] = GridReal(setup, first + static_cast<std::int64_t>(p + q));
    }
    const std::span<const Real> group = std::span(xs).first(points);
    if (!ScaledPartialSumsAt(setup, group, mapping.RowScale(),
                             std::span(rows).first(points * orders))) {
      sums.resize(kPointsAtOnce * orders);
      PartialSumsAt(setup, group, std::span(sums).first(points * orders));
      for (std::size_t q = 0; q < points; ++q) {
        for (std::size_t k = 0; k < orders; ++k) {
          rows[q * orders + k] = mapping.Row(sums[q * orders + k]);
        }
      }
    }
    for (std::size_t q = 0; q < points; ++q) {
      polylines.Add(mapping.Column(xs[q]), &rows[q * orders]);
    }
  }
}

}  // namespace

StepRange AllSteps(const SeriesSetup& setup) {
  return {1, setup.m};
}

StepRange OnScreenSteps(const SeriesSetup& setup, const Mapping& mapping) {
  if (setup.m < 1) return {};
  // Step i is off the screen on the left when even its right end is (x_i < 0), on the right
  // when even its left end is (x_{i-1} > 639).
  const std::int64_t first =
      FirstWhere(1, setup.m, [&](std::int64_t i) { return Column(setup, mapping, i) >= 0; });
  const std::int64_t beyond = FirstWhere(
      1, setup.m, [&](std::int64_t i) { return Column(setup, mapping, i - 1) >= kScreenWidth; });
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(beyond - 1)};
}

ColumnPolylines::Piece& ColumnPolylines::Last() {
  if (pieces_.empty()) pieces_.emplace_back();
  return pieces_.back();
}

ColumnPolylines::Piece* ColumnPolylines::LastWithColumns() {
  for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
    if (!piece->empty()) return &*piece;
  }
  return nullptr;
}

void ColumnPolylines::Reserve(std::size_t columns) {
  Piece& piece = Last();
  piece.columns.reserve(piece.columns.size() + columns);
  piece.several.reserve(piece.several.size() + columns);
  piece.rows.reserve(piece.rows.size() + columns * curves_);
}

void ColumnPolylines::Add(std::int64_t column, const std::int64_t* rows) {
  // The last piece with columns (any after it are empty), or the first.
  Piece* with_columns = LastWithColumns();
  Piece& piece = with_columns != nullptr ? *with_columns : Last();
  const bool same_column = !piece.empty() && piece.columns.back() == column;
  if (!same_column) {
    piece.columns.push_back(column);
    piece.several.push_back(false);
    for (std::size_t k = 0; k < curves_; ++k) {
      piece.rows.push_back({rows[k], rows[k], rows[k], rows[k]});
    }
    return;
  }
  piece.several.back() = true;
  Rows* kept = &piece.rows[piece.rows.size() - curves_];
  for (std::size_t k = 0; k < curves_; ++k) {
    kept[k].last = rows[k];
    kept[k].lowest = std::min(kept[k].lowest, rows[k]);
    kept[k].highest = std::max(kept[k].highest, rows[k]);
  }
}

void ColumnPolylines::Append(ColumnPolylines next) {
  for (Piece& more : next.pieces_) {
    if (more.empty()) continue;
    Piece* last = LastWithColumns();
    if (last != nullptr && last->columns.back() == more.columns[more.begin]) {
      // The column goes on in `more`: both have points in it.
      last->several.back() = true;
      Rows* kept = &last->rows[last->rows.size() - curves_];
      const Rows* joined = &more.rows[more.begin * curves_];
      for (std::size_t k = 0; k < curves_; ++k) {
        kept[k].last = joined[k].last;
        kept[k].lowest = std::min(kept[k].lowest, joined[k].lowest);
        kept[k].highest = std::max(kept[k].highest, joined[k].highest);
      }
      ++more.begin;
      if (more.empty()) continue;
    }
    pieces_.push_back(std::move(more));
  }
}

std::size_t ColumnPolylines::columns() const {
  std::size_t count = 0;
  for (const Piece& piece : pieces_) count += piece.columns.size() - piece.begin;
  return count;
}

template <typename Segment>
void ColumnPolylines::ForEachSegment(std::size_t curve, Segment segment) const {
  // The column before, across the pieces' borders, and the curve's last row there.
  bool any_before = false;
  std::int64_t x_before = 0, row_before = 0;
  for (const Piece& piece : pieces_) {
    for (std::size_t c = piece.begin; c < piece.columns.size(); ++c) {
      const std::int64_t x = piece.columns[c];
      const Rows& rows = piece.rows[c * curves_ + curve];
      if (piece.several[c]) segment(x, rows.highest, x, rows.lowest);
      if (any_before) segment(x, rows.first, x_before, row_before);
      any_before = true;
      x_before = x;
      row_before = rows.last;
    }
  }
}

void ColumnPolylines::AddCurvePixels(std::size_t curve, PixelMask& mask) const {
  ForEachSegment(curve, [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    mask.Line(x1, y1, x2, y2);
  });
}

void ColumnPolylines::Draw(int from, int to, Graphics& graphics) const {
  const auto first = static_cast<std::size_t>(std::max(from, 0));
  const std::size_t beyond = std::min(static_cast<std::size_t>(std::max(to + 1, 0)), curves_);
  if (first >= beyond) return;
  if (beyond - first >= 2 * kCurvesPerSlice) return graphics.FillMask(Pixels(from, to));
  // A line sets the pixels its mask would have, in the same colour: no mask to fill.
  for (std::size_t curve = first; curve < beyond; ++curve) {
    ForEachSegment(curve, [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
      graphics.Line(x1, y1, x2, y2);
    });
  }
}

PixelMask ColumnPolylines::Pixels(int from, int to) const {
  const auto first = static_cast<std::size_t>(std::max(from, 0));
  const std::size_t beyond = std::min(static_cast<std::size_t>(std::max(to + 1, 0)), curves_);
  if (first >= beyond) return PixelMask();
  const std::size_t count = beyond - first;
  if (count < 2 * kCurvesPerSlice) {
    PixelMask mask;
    for (std::size_t curve = first; curve < beyond; ++curve) AddCurvePixels(curve, mask);
    return mask;
  }
  // Many curves (all orders in one picture): a mask per slice of them on all cores, each made
  // in its thread, and their union.
  std::vector<std::optional<PixelMask>> masks(SliceCount(count, kCurvesPerSlice));
  ParallelFor(count, kCurvesPerSlice,
              [&](std::size_t begin, std::size_t end, std::size_t slice, StopToken stop) {
                if (!masks[slice]) masks[slice].emplace();
                for (std::size_t c = begin; c < end && !stop.stop_requested(); ++c) {
                  AddCurvePixels(first + c, *masks[slice]);
                }
              });
  PixelMask& mask = *masks[0];  // the first slice always runs; the count may leave out the last
  for (std::size_t slice = 1; slice < masks.size(); ++slice) {
    if (masks[slice]) mask.Merge(*masks[slice]);
  }
  return std::move(mask);
}

ColumnPolylines TargetPolyline(const SeriesSetup& setup, StepRange steps, const Mapping& mapping) {
  ColumnPolylines polyline(1);
  if (steps.empty()) return polyline;
  const auto add = [&](std::int64_t i) {
    const Real x = GridReal(setup, i);
    const std::int64_t row = mapping.Row(TargetValue(setup, x));
    polyline.Add(mapping.Column(x), &row);
  };
  if (!IsStep(setup)) {
    // Any other function through every grid point on the screen.
    for (std::int64_t i = std::int64_t{steps.first} - 1; i <= steps.last; ++i) add(i);
    return polyline;
  }
  // The step function is -1 up to a point and +1 from there on, so the rows of a column's points
  // are those of its first and its last point: the two stand for all of them.
  for (std::int64_t i = std::int64_t{steps.first} - 1; i <= steps.last;) {
    const std::int64_t column = Column(setup, mapping, i);
    const std::int64_t next = FirstWhere(
        i + 1, steps.last, [&](std::int64_t j) { return Column(setup, mapping, j) > column; });
    add(i);
    if (next - 1 > i) add(next - 1);
    i = next;
  }
  return polyline;
}

ColumnPolylines PartialSumPolylines(const SeriesSetup& setup, StepRange steps, int orders,
                                    const Mapping& mapping) {
  const std::size_t curves = orders < 0 ? 0 : static_cast<std::size_t>(orders) + 1;
  ColumnPolylines whole(curves);
  if (steps.empty() || curves == 0) return whole;
  const std::size_t count = static_cast<std::size_t>(steps.last - steps.first) + 2;
  // Each slice of points has its own columns; a column cut by the slices' border is joined again.
  std::vector<ColumnPolylines> slices(SliceCount(count, kPointsPerSlice), ColumnPolylines(curves));
  const std::int64_t first_point = std::int64_t{steps.first} - 1;
  ParallelFor(count, kPointsPerSlice,
              [&](std::size_t begin, std::size_t end, std::size_t slice, StopToken stop) {
                AddPartialSums(setup, mapping, first_point + static_cast<std::int64_t>(begin),
                               end - begin, stop, curves, slices[slice]);
              });
  for (ColumnPolylines& slice : slices) whole.Append(std::move(slice));
  return whole;
}

}  // namespace fourier
