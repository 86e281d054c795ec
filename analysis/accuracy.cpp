// Closed-form coefficients and the partial sums' accuracy over the grid.
#include "analysis/accuracy.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/threads/parallel.hpp"

namespace fourier {
namespace {

// The grid is cut into at most this many pieces, each at least kSmallestPiece points long.
constexpr std::size_t kMostPieces = 1024;
constexpr std::size_t kSmallestPiece = 256;

// What one piece hands to the merge in Accuracy; the vectors are indexed by order k, with S_0 at
// index 0.
struct PieceSums {
  std::vector<Extended> squares;  // sum of (S_k - f)^2, per order
  std::vector<Extended> largest;  // largest S_k inside (0, l), per order
  bool any_inside = false;
};

// The sums over the grid points x_first ... x_last.
PieceSums SumPiece(const SeriesSetup& setup, std::size_t orders, std::int64_t first,
                   std::int64_t last) {
  // Minus infinity is neutral under max, so a piece without a point inside (0, l) cannot affect
  // the merged maximum.
  PieceSums piece{std::vector<Extended>(orders + 1, 0),
                  std::vector<Extended>(orders + 1, -std::numeric_limits<Extended>::infinity())};
  std::vector<Real> sums(orders + 1);
  for (std::int64_t i = first; i <= last; ++i) {
    // Rounded once here, so that S_k and f are taken at the very same x and their difference holds
    // no error from the grid point.
    const Real x = Real::Store(GridPoint(setup, static_cast<std::int32_t>(i)));
    PartialSums(setup, x, sums);
    const Extended f = TargetValue(setup, x).value();
    // Both ends are excluded; for l <= 0 no x can pass, and largest_inside ends up nullopt.
    const bool inside = x.value() > 0 && x.value() < setup.l.value();
    piece.any_inside = piece.any_inside || inside;
    for (std::size_t k = 0; k <= orders; ++k) {
      const Extended error = sums[k].value() - f;
      piece.squares[k] += error * error;
      if (inside) piece.largest[k] = std::max(piece.largest[k], sums[k].value());
    }
  }
  return piece;
}

}  // namespace

std::optional<Extended> IntegralCoefficient(const SeriesSetup& setup, std::int16_t kind,
                                            std::int16_t k) {
  const Extended l = setup.l.value();
  if (l == 0) return std::nullopt;
  if (k != 0 && kind != kCosine && kind != kSine) return std::nullopt;
  const ClosedForm integrals = setup.function->closed_form(k, l < 0);
  // For k = 0 the kind plays no part: the constant term is always integrals.a.
  return k == 0 || kind == kCosine ? integrals.a : integrals.b;
}

std::vector<OrderAccuracy> Accuracy(const SeriesSetup& setup, int orders) {
  // A negative `orders` still yields the entry for S_0.
  const auto top = static_cast<std::size_t>(std::clamp(orders, 0, kMaxOrder));
  std::vector<OrderAccuracy> accuracy(top + 1);
  if (setup.m < 1) return accuracy;
  const auto points = static_cast<std::size_t>(setup.m);
  // Rounded up, so the piece count stays within kMostPieces: m = 1000000 gives 977 points a piece
  // and 1024 pieces, while m = 1000 gives 256 and 4, the last covering points 769 ... 1000.
  const std::size_t piece_size = std::max(kSmallestPiece, (points + kMostPieces - 1) / kMostPieces);
  const std::size_t pieces = (points + piece_size - 1) / piece_size;
  std::vector<PieceSums> sums(pieces);
  ParallelFor(pieces, 1, [&](std::size_t begin, std::size_t end, std::size_t, StopToken stop) {
    for (std::size_t p = begin; p < end && !stop.stop_requested(); ++p) {
      const auto first = static_cast<std::int64_t>(p * piece_size) + 1;
      const auto last = std::min<std::int64_t>(first + piece_size - 1, setup.m);
      // Each index p has its own slot, so the threads share no running sum and need no lock.
      sums[p] = SumPiece(setup, top, first, last);
    }
  });
  for (std::size_t k = 0; k <= top; ++k) {
    Extended squares = 0, largest = -std::numeric_limits<Extended>::infinity();
    bool any_inside = false;
    for (const PieceSums& piece : sums) {  // in grid order, whatever the threads did
      // Extended addition rounds, so another order of the pieces could change the last bits.
      squares += piece.squares[k];
      largest = std::max(largest, piece.largest[k]);
      any_inside = any_inside || piece.any_inside;
    }
    accuracy[k].rms_error =
        std::sqrt(static_cast<long double>(squares / static_cast<Extended>(points)));
    // Without an inside point `largest` is still minus infinity, which must not reach the caller
    // as a value.
    if (any_inside) accuracy[k].largest_inside = largest;
  }
  return accuracy;
}

}  // namespace fourier
