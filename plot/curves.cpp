// The polylines of the pictures per pixel column: the step function's found column by column,
// the partial sums' computed in pieces on all cores.
#include "plot/curves.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "platform/threads/parallel.hpp"
#include "plot/mapping.hpp"

namespace fourier {
namespace {

// Below this, a thread costs more than it saves: a point's orders are a few microseconds' work.
constexpr std::size_t kPointsPerSlice = 128;
// How often a slice looks whether it is to stop (a few hundred microseconds of work between).
constexpr std::size_t kPointsBetweenLooks = 64;
// The points whose partial sums are computed together (a multiple of which is
// kPointsBetweenLooks).
constexpr std::size_t kPointsAtOnce = 4;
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

// Adds the grid points first ... first + count - 1 with their partial sums' rows to `polylines`
// (one curve per order), unless a stop is requested on the way.
void AddPartialSums(const SeriesSetup& setup, const Mapping& mapping, std::int64_t first,
                    std::size_t count, StopToken stop, std::size_t orders,
                    ColumnPolylines& polylines) {
  std::array<Real, kPointsAtOnce> xs;
  std::vector<Real> sums(kPointsAtOnce * orders);
  std::vector<std::int64_t> rows(orders);
  for (std::size_t p = 0; p < count; p += kPointsAtOnce) {
    if (p % kPointsBetweenLooks == 0 && stop.stop_requested()) return;
    const std::size_t points = std::min(kPointsAtOnce, count - p);
    for (std::size_t q = 0; q < points; ++q) {
      xs[q] = GridReal(setup, first + static_cast<std::int64_t>(p + q));
    }
    PartialSumsAt(setup, std::span(xs).first(points), std::span(sums).first(points * orders));
    for (std::size_t q = 0; q < points; ++q) {
      for (std::size_t k = 0; k < orders; ++k) rows[k] = mapping.Row(sums[q * orders + k]);
      polylines.Add(mapping.Column(xs[q]), rows.data());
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

void ColumnPolylines::Add(std::int64_t column, const std::int64_t* rows) {
  const bool same_column = !columns_.empty() && columns_.back() == column;
  if (!same_column) {
    columns_.push_back(column);
    several_.push_back(false);
    for (std::size_t k = 0; k < curves_; ++k) {
      rows_.push_back({rows[k], rows[k], rows[k], rows[k]});
    }
    return;
  }
  several_.back() = true;
  Rows* kept = &rows_[rows_.size() - curves_];
  for (std::size_t k = 0; k < curves_; ++k) {
    kept[k].last = rows[k];
    kept[k].lowest = std::min(kept[k].lowest, rows[k]);
    kept[k].highest = std::max(kept[k].highest, rows[k]);
  }
}

void ColumnPolylines::Append(const ColumnPolylines& next) {
  std::size_t from = 0;
  if (!columns_.empty() && !next.columns_.empty() && columns_.back() == next.columns_.front()) {
    // The column goes on in `next`: both have points in it.
    several_.back() = true;
    Rows* kept = &rows_[rows_.size() - curves_];
    for (std::size_t k = 0; k < curves_; ++k) {
      const Rows& more = next.rows_[k];
      kept[k].last = more.last;
      kept[k].lowest = std::min(kept[k].lowest, more.lowest);
      kept[k].highest = std::max(kept[k].highest, more.highest);
    }
    from = 1;
  }
  columns_.insert(columns_.end(), next.columns_.begin() + from, next.columns_.end());
  several_.insert(several_.end(), next.several_.begin() + from, next.several_.end());
  rows_.insert(rows_.end(), next.rows_.begin() + from * curves_, next.rows_.end());
}

PixelMask ColumnPolylines::Pixels(int from, int to) const {
  PixelMask mask;
  for (int curve = std::max(from, 0); curve <= to && curve < static_cast<int>(curves_); ++curve) {
    const auto rows = [&](std::size_t column) {
      return rows_[column * curves_ + static_cast<std::size_t>(curve)];
    };
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const std::int64_t x = columns_[c];
      if (several_[c]) mask.Line(x, rows(c).highest, x, rows(c).lowest);
      if (c > 0) mask.Line(x, rows(c).first, columns_[c - 1], rows(c - 1).last);
    }
  }
  return mask;
}

ColumnPolylines TargetPolyline(const SeriesSetup& setup, StepRange steps, const Mapping& mapping) {
  ColumnPolylines polyline(1);
  if (steps.empty()) return polyline;
  const auto add = [&](std::int64_t i) {
    const Real x = GridReal(setup, i);
    const std::int64_t row = mapping.Row(TargetValue(x));
    polyline.Add(mapping.Column(x), &row);
  };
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
  for (const ColumnPolylines& slice : slices) whole.Append(slice);
  return whole;
}

}  // namespace fourier
