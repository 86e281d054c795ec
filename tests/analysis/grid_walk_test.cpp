// The counts and indices of the walks over the grid, at its far end: m within a piece of 2^31.
#include "analysis/grid_walk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/harmonics.hpp"

namespace fourier {
namespace {

constexpr std::int32_t kLargestM = std::numeric_limits<std::int32_t>::max();  // 2^31 - 1
constexpr std::int32_t kPiece = ParallelHarmonics::kPiece;

TEST(GridWalk, PiecesCoverTheFarEndOfTheGrid) {
  struct Case {
    std::int32_t m;
    std::int64_t pieces;
    std::int32_t last_size;  // of the last piece
  };
  // 2^31 - 4096 = 524287 pieces of 4096: m = 2^31 - 4095 has one point more, 2^31 - 1 has 4095.
  const Case cases[] = {{kLargestM - 4094, 524288, 1},
                        {kLargestM - 4095, 524287, 4096},
                        {kLargestM, 524288, 4095},
                        {1, 1, 1},
                        {4096, 1, 4096},
                        {4097, 2, 1}};
  for (const Case& c : cases) {
    const std::int64_t pieces = PieceCount(c.m, kPiece);
    ASSERT_EQ(pieces, c.pieces) << c.m;
    const std::int64_t last = pieces - 1;
    EXPECT_EQ(PieceSize(c.m, last, kPiece), c.last_size) << c.m;
    // The last piece ends at m, the one before it just before the last one starts.
    EXPECT_EQ(std::int64_t{PieceFirst(last, kPiece)} + PieceSize(c.m, last, kPiece) - 1, c.m);
    if (last > 0) {
      EXPECT_EQ(PieceFirst(last - 1, kPiece) + PieceSize(c.m, last - 1, kPiece),
                PieceFirst(last, kPiece))
          << c.m;
    }
  }
  EXPECT_EQ(PieceCount(0, kPiece), 0);
  EXPECT_EQ(PieceCount(-2000, kPiece), 0);
}

// The points or blocks a walk visits, as (first, count) pairs.
struct Visit {
  std::int32_t first, count;
  friend bool operator==(const Visit&, const Visit&) = default;
};

TEST(GridWalk, WalksEndAtTheLastPointOfTheLargestGrid) {
  struct Case {
    std::int32_t first, last, size;
    std::vector<Visit> blocks;
  };
  const Case cases[] = {
      {kLargestM - 99, kLargestM, 64, {{kLargestM - 99, 64}, {kLargestM - 35, 36}}},
      {kLargestM - 127, kLargestM, 64, {{kLargestM - 127, 64}, {kLargestM - 63, 64}}},
      {kLargestM, kLargestM, 4096, {{kLargestM, 1}}},
      {kLargestM - 4094, kLargestM - 4094, 64, {{kLargestM - 4094, 1}}},
      {5, 4, 64, {}},
  };
  for (const Case& c : cases) {
    std::vector<Visit> blocks;
    ForBlocks(c.first, c.last, c.size, [&](std::int32_t start, std::int32_t count) {
      blocks.push_back({start, count});
    });
    EXPECT_EQ(blocks, c.blocks) << c.first << ' ' << c.last;
    std::vector<std::int32_t> points;
    ForEachPoint(c.first, c.last, [&](std::int32_t i) { points.push_back(i); });
    ASSERT_EQ(points.size(), static_cast<std::size_t>(std::max(c.last - c.first + 1, 0)));
    for (std::size_t p = 0; p < points.size(); ++p) {
      EXPECT_EQ(points[p], c.first + static_cast<std::int32_t>(p));
    }
  }
}

}  // namespace
}  // namespace fourier
