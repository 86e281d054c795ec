// The angles ((k pi) x) / l in vector lanes against AnglesAsDoubles one angle at a time and
// against the extended operations: each width the processor has, with the angles the check
// leaves in doubt, over several grids and harmonics.
#include "analysis/angle_lanes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/series.hpp"
#include "analysis/table_lanes.hpp"
#include "analysis/trig.hpp"

namespace fourier {
namespace {

using kernel::AnglesAsDoubles;

// A harmonic on a grid, as the fast kernel takes it: the points in units u of h's last place
// (x_i = (i H - L) u) and K = (k pi) u.
struct Harmonic {
  SeriesSetup setup;
  std::int16_t k;
  std::int64_t step = 0, l_units = 0;
  AnglesAsDoubles by{{}, 0.0};

  Harmonic(Extended l, std::int16_t order) : k(order) {
    SetUpGrid(setup, Real::Store(l));
    const auto h = static_cast<double>(setup.h.value());
    const auto l_double = static_cast<double>(setup.l.value());
    const int unit = std::ilogb(h) - 39;
    step = static_cast<std::int64_t>(std::ldexp(h, -unit));
    l_units = static_cast<std::int64_t>(std::ldexp(l_double, -unit));
    const Extended unit_scale = std::ldexp(1.0, unit);
    by = AnglesAsDoubles(AnglesAsDoubles::PartsOf((k * kPi) * unit_scale), l_double);
  }
  // The extended operations' angle at point i, what every way must give.
  double ExtendedAngle(std::int32_t i) const {
    return static_cast<double>((k * kPi) * GridPoint(setup, i) / setup.l.value());
  }
};

struct Width {
  const char* name;
  int lanes;
  bool runs;
};

std::vector<Width> Widths() {
  const int widest = kernel::angle_lanes::Width();
  return {{"two lanes", 2, true},
          {"AVX2 with FMA", 4, widest >= 4},
          {"AVX-512 with FMA", 8, widest >= 8}};
}

// Every angle of a width's lanes against AnglesAsDoubles::Of (the same value and the same doubt)
// and, where they vouch, against the extended operations.
void ExpectLanesAreTheScalarAngles(const Width& width) {
  int vouched = 0, doubted = 0;
  for (const long double l : {1.0L, 16.38L, 1000.0L, 0.5L, 3.3L}) {
    for (const std::int16_t k : {1, 7, 37, 100}) {
      const Harmonic harmonic(l, k);
      ASSERT_TRUE(harmonic.by.usable());
      const std::int32_t count = std::min<std::int32_t>(harmonic.setup.m, 3000);
      // Blocks of 61 points, so that the lanes leave a rest to the scalar angle.
      constexpr std::int32_t kBlock = 61;
      for (std::int32_t first = 1; first <= count; first += kBlock) {
        const auto size = static_cast<std::size_t>(std::min(kBlock, count - first + 1));
        std::array<double, kBlock> angles{};
        std::array<std::int64_t, kBlock> flags{};
        const std::int64_t units = first * harmonic.step - harmonic.l_units;
        kernel::angle_lanes::AnglesOfPoints(harmonic.by, width.lanes, units, harmonic.step, size,
                                            angles.data(), flags.data());
        for (std::size_t p = 0; p < size; ++p) {
          const std::int64_t x = units + static_cast<std::int64_t>(p) * harmonic.step;
          const auto high = static_cast<double>(x);
          const auto low = static_cast<double>(x - static_cast<std::int64_t>(high));
          bool scalar_doubt = false;
          const double scalar = harmonic.by.Of(high, low, scalar_doubt);
          const auto i = static_cast<std::int32_t>(first + static_cast<std::int32_t>(p));
          const std::string where = std::string(width.name) + ", l = " + std::to_string(l) +
                                    ", k = " + std::to_string(k) + ", i = " + std::to_string(i);
          ASSERT_EQ(flags[p] < 0, scalar_doubt) << where;
          if (scalar_doubt) {
            ++doubted;
            continue;
          }
          ++vouched;
          EXPECT_EQ(BitCast<std::uint64_t>(angles[p]), BitCast<std::uint64_t>(scalar)) << where;
          EXPECT_EQ(BitCast<std::uint64_t>(angles[p]),
                    BitCast<std::uint64_t>(harmonic.ExtendedAngle(i)))
              << where;
        }
      }
    }
  }
  // Both kinds were seen: about one angle in 256 is left in doubt.
  EXPECT_GT(vouched, 10000) << width.name;
  EXPECT_GT(doubted, 5) << width.name;
}

TEST(AngleLanes, TwoLanesAreTheScalarAngles) {
  ExpectLanesAreTheScalarAngles(Widths()[0]);
}

TEST(AngleLanes, FourLanesAreTheScalarAngles) {
  const Width width = Widths()[1];
  if (!width.runs) GTEST_SKIP() << "this processor has no AVX2 with fused multiply-add";
  ExpectLanesAreTheScalarAngles(width);
}

TEST(AngleLanes, EightLanesAreTheScalarAngles) {
  const Width width = Widths()[2];
  if (!width.runs) GTEST_SKIP() << "this processor has no AVX-512 with fused multiply-add";
  ExpectLanesAreTheScalarAngles(width);
}

// A table's angles ((j pi) x) / l at eight points in lanes of each width against
// AnglesAsDoubles::Of(x, 0) one angle at a time (the same value and doubt) and, where they vouch,
// against the extended operations: grid points of several grids, every order.
void ExpectTableAnglesAreTheScalarAngles(const Width& width) {
  constexpr int kPoints = kernel::table_lanes::kPoints;
  int vouched = 0, doubted = 0;
  for (const long double l : {1.0L, 16.38L, 0.5L, 1000.0L}) {
    SeriesSetup setup;
    SetUpGrid(setup, Real::Store(l));
    const kernel::table_lanes::Table table(setup, kMaxOrder);
    for (std::int32_t first = 0; first + kPoints <= std::min(setup.m, 400); first += kPoints) {
      std::array<double, kPoints> x;
      for (int p = 0; p < kPoints; ++p) {
        x[p] = Real::Store(GridPoint(setup, first + p)).StoredDouble();
      }
      std::array<double, kMaxOrder * kPoints> angles{};
      std::array<std::int64_t, kMaxOrder * kPoints> doubt{};
#if defined(__x86_64__)
      if (width.lanes == 8) {
        kernel::table_lanes::AnglesOfEight(table, x.data(), kMaxOrder, angles.data(), doubt.data());
      } else if (width.lanes == 4) {
        kernel::table_lanes::AnglesOfFour(table, x.data(), kMaxOrder, angles.data(), doubt.data());
      } else
#endif
      {
        kernel::table_lanes::AnglesOfTwo(table, x.data(), kMaxOrder, angles.data(), doubt.data());
      }
      for (int j = 1; j <= kMaxOrder; ++j) {
        const AnglesAsDoubles by(kernel::MultiplesOfPi()[j], static_cast<double>(setup.l.value()));
        for (int p = 0; p < kPoints; ++p) {
          const std::size_t at = static_cast<std::size_t>(j - 1) * kPoints + p;
          bool scalar_doubt = false;
          const double scalar = by.Of(x[p], 0.0, scalar_doubt);
          ASSERT_EQ(doubt[at] < 0, scalar_doubt) << width.name << ", j = " << j << ", x = " << x[p];
          if (scalar_doubt) {
            ++doubted;
            continue;
          }
          ++vouched;
          const auto extended = static_cast<double>(((j * kPi) * Extended(x[p])) / setup.l.value());
          EXPECT_EQ(BitCast<std::uint64_t>(angles[at]), BitCast<std::uint64_t>(scalar))
              << width.name << ", j = " << j << ", x = " << x[p];
          EXPECT_EQ(BitCast<std::uint64_t>(angles[at]), BitCast<std::uint64_t>(extended))
              << width.name << ", j = " << j << ", x = " << x[p];
        }
      }
    }
  }
  EXPECT_GT(vouched, 10000) << width.name;
  EXPECT_GT(doubted, 5) << width.name;
}

TEST(AngleLanes, TableAnglesInTwoLanesAreTheScalarAngles) {
  ExpectTableAnglesAreTheScalarAngles(Widths()[0]);
}

TEST(AngleLanes, TableAnglesInFourLanesAreTheScalarAngles) {
  const Width width = Widths()[1];
  if (!width.runs) GTEST_SKIP() << "this processor has no AVX2 with fused multiply-add";
  ExpectTableAnglesAreTheScalarAngles(width);
}

TEST(AngleLanes, TableAnglesInEightLanesAreTheScalarAngles) {
  const Width width = Widths()[2];
  if (!width.runs) GTEST_SKIP() << "this processor has no AVX-512 with fused multiply-add";
  ExpectTableAnglesAreTheScalarAngles(width);
}

// The fast kernel's sines and cosines of a harmonic, angles in lanes and the doubtful ones by the
// extended operations, against the sine and cosine of each point's extended angle: grids where
// the lanes apply and where they do not (l below h, none of the points; a grid far beyond 2^24
// points).
TEST(AngleLanes, HarmonicTrigIsTheTrigOfTheExtendedAngles) {
  for (const long double l : {16.38L, 1.0005L, 1000.0L, 10000.0L}) {
    for (const std::int16_t k : {1, 37, 100}) {
      SeriesSetup setup;
      SetUpGrid(setup, Real::Store(l));
      const Extended k_pi = k * kPi;
      // The start, and a stretch near the far end of the grid.
      for (const std::int32_t first : {1, std::max(1, setup.m - 700)}) {
        std::vector<HarmonicSineCosine> trig(700);
        HarmonicTrig(setup, k, first, trig);
        for (std::size_t p = 0; p < trig.size(); ++p) {
          const auto i = static_cast<std::int32_t>(first + static_cast<std::int32_t>(p));
          const HarmonicSineCosine expected =
              KeptOf<Trig>((k_pi * GridPoint(setup, i)) / setup.l.value());
          ASSERT_EQ(BitCast<std::uint64_t>(trig[p].sin), BitCast<std::uint64_t>(expected.sin))
              << "l = " << static_cast<double>(l) << ", k = " << k << ", i = " << i;
          ASSERT_EQ(BitCast<std::uint64_t>(trig[p].cos), BitCast<std::uint64_t>(expected.cos))
              << "l = " << static_cast<double>(l) << ", k = " << k << ", i = " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace fourier
