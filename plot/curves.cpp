// The partial sums at every grid point as pixel rows, computed in pieces on all cores, and the
// polylines through them.
#include "plot/curves.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "platform/threads/parallel.hpp"
#include "plot/mapping.hpp"

namespace fourier {
namespace {

// Below these, a thread costs more than it saves: a point's orders are a few microseconds' work,
// and every slice of segments has a mask of its own to merge.
constexpr std::size_t kPointsPerSlice = 128;
constexpr std::size_t kSegmentsPerSlice = 1000;
// How often a slice looks whether it is to stop (a few hundred microseconds of work between).
constexpr std::size_t kPointsBetweenLooks = 64;
// The points whose partial sums are computed together (a multiple of which is
// kPointsBetweenLooks).
constexpr std::size_t kPointsAtOnce = 4;
static_assert(kPointsBetweenLooks % kPointsAtOnce == 0);
constexpr std::size_t kSegmentsBetweenLooks = 4096;

Real GridReal(const SeriesSetup& setup, std::int32_t i) {
  return Real::Store(GridPoint(setup, i));
}

std::int64_t Column(const SeriesSetup& setup, const Mapping& mapping, std::int32_t i) {
  return mapping.Column(GridReal(setup, i));
}

// The first i in [low, high] with predicate(i) true, for a predicate false then true;
// high + 1 when it is never true.
template <typename Predicate>
std::int32_t FirstWhere(std::int32_t low, std::int32_t high, Predicate predicate) {
  std::int64_t lo = low, hi = std::int64_t{high} + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (predicate(static_cast<std::int32_t>(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return static_cast<std::int32_t>(lo);
}

}  // namespace

StepRange AllSteps(const SeriesSetup& setup) {
  return {1, setup.m};
}

StepRange OnScreenSteps(const SeriesSetup& setup, const Mapping& mapping) {
  if (setup.m < 1) return {};
  // Step i is off the screen on the left when even its right end is (x_i < 0), on the right
  // when even its left end is (x_{i-1} > 639).
  const std::int32_t first =
      FirstWhere(1, setup.m, [&](std::int32_t i) { return Column(setup, mapping, i) >= 0; });
  const std::int32_t beyond = FirstWhere(
      1, setup.m, [&](std::int32_t i) { return Column(setup, mapping, i - 1) >= kScreenWidth; });
  return {first, beyond - 1};
}

CurveTable::CurveTable(const SeriesSetup& setup, StepRange steps, int orders,
                       const Mapping& mapping)
    : steps_(steps), orders_(std::max(orders, -1)) {
  if (steps_.empty() || orders_ < 0) return;
  const std::size_t count = static_cast<std::size_t>(steps_.last - steps_.first) + 2;
  const std::size_t stride = static_cast<std::size_t>(orders_) + 1;
  x_.resize(count);
  y_.resize(count * stride);
  ParallelFor(
      count, kPointsPerSlice, [&](std::size_t begin, std::size_t end, std::size_t, StopToken stop) {
        std::array<Real, kPointsAtOnce> xs;
        std::vector<Real> sums(kPointsAtOnce * stride);
        for (std::size_t p = begin; p < end; p += kPointsAtOnce) {
          if ((p - begin) % kPointsBetweenLooks == 0 && stop.stop_requested()) return;
          const std::size_t points = std::min(kPointsAtOnce, end - p);
          for (std::size_t q = 0; q < points; ++q) {
            xs[q] = GridReal(setup, steps_.first - 1 + static_cast<std::int32_t>(p + q));
            x_[p + q] = mapping.Column(xs[q]);
          }
          PartialSumsAt(setup, std::span(xs).first(points), std::span(sums).first(points * stride));
          for (std::size_t k = 0; k < points * stride; ++k) {
            y_[p * stride + k] = mapping.Row(sums[k]);
          }
        }
      });
}

PixelMask CurveTable::Polylines(int from, int to) const {
  PixelMask merged;
  if (points() < 2 || from > to) return merged;
  const std::size_t stride = static_cast<std::size_t>(orders_) + 1;
  const std::size_t segments = points() - 1;
  std::vector<PixelMask> masks(SliceCount(segments, kSegmentsPerSlice) - 1);
  ParallelFor(segments, kSegmentsPerSlice,
              [&](std::size_t begin, std::size_t end, std::size_t slice, StopToken stop) {
                PixelMask& mask = slice == 0 ? merged : masks[slice - 1];
                for (std::size_t s = begin; s < end;
                     ++s) {  // segment s joins point s to point s + 1
                  if ((s - begin) % kSegmentsBetweenLooks == 0 && stop.stop_requested()) return;
                  for (int k = from; k <= to; ++k) {
                    const std::int64_t x1 = x_[s + 1], y1 = y_[(s + 1) * stride + k];
                    const std::int64_t x2 = x_[s], y2 = y_[s * stride + k];
                    // A segment of one pixel adds nothing to the segment before it, which ends
                    // there.
                    if (s > 0 && x1 == x2 && y1 == y2) continue;
                    mask.Line(x1, y1, x2, y2);
                  }
                }
              });
  for (const PixelMask& mask : masks) merged.Merge(mask);
  return merged;
}

}  // namespace fourier
