// The counts and indices of walks over the grid points 1 ... m, safe for every m up to 2^31 - 1:
// counts in 64 bits, and loops whose index never steps past the last point.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fourier {

// How many pieces of `size` points cover the points 1 ... m (none for m < 1).
constexpr std::int64_t PieceCount(std::int32_t m, std::int32_t size) {
  return (std::int64_t{std::max(m, 0)} + size - 1) / size;
}

// The first point of piece `piece` (from 0) of `size` points.
constexpr std::int32_t PieceFirst(std::int64_t piece, std::int32_t size) {
  return static_cast<std::int32_t>(1 + piece * size);
}

// How many of the points 1 ... m piece `piece` of `size` points holds.
constexpr std::int32_t PieceSize(std::int32_t m, std::int64_t piece, std::int32_t size) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(size, m - piece * size));
}

// block(start, count) for the blocks of at most `size` points that cover first ... last, in
// order.
template <typename Block>
void ForBlocks(std::int32_t first, std::int32_t last, std::int32_t size, Block block) {
  for (std::int64_t start = first; start <= last; start += size) {
    block(static_cast<std::int32_t>(start),
          static_cast<std::int32_t>(std::min<std::int64_t>(size, last - start + 1)));
  }
}

// step(i) for i = first ... last, in order.
template <typename Step>
void ForEachPoint(std::int32_t first, std::int32_t last, Step step) {
  for (std::int64_t i = first; i <= last; ++i) step(static_cast<std::int32_t>(i));
}

}  // namespace fourier
