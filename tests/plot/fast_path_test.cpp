// The fast evaluation gives the same bits and pixels as the direct one, and the chosen sine and
// cosine the same printed digits and pixels as the C library's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "console_fakes.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/numbers.hpp"
#include "platform/threads/parallel.hpp"
#include "plot/curves.hpp"
#include "plot/plot.hpp"
#include "series_fixture.hpp"

namespace fourier {
namespace {

using testing::FakeClock;
using testing::RecordingOutput;
using testing::StringKeys;

struct Case {
  Extended l;
  std::int16_t n;
};
const Case kCases[] = {{1, 5},  {1, 100}, {0.3L, 37}, {3.7L, 20},  {16.38L, 9},
                       {20, 3}, {0, 3},   {-1, 4},    {1.0005L, 7}};  // m = 2001: odd

std::string Name(const Case& c) {
  return "l = " + std::to_string(static_cast<double>(c.l)) + ", n = " + std::to_string(c.n);
}

// A coefficient as the listing prints it.
std::string Listed(Real coefficient) {
  return FormatReal(static_cast<long double>(coefficient.value()), 7, 2);
}

template <typename TrigT>
SeriesSetup Filled(const Case& c) {
  return testing::FilledSetup<TrigT>(c.l, c.n);
}

TEST(FastPath, CoefficientsInPairsAndInParallelAreTheSameBits) {
  for (const Case& c : kCases) {
    const SeriesSetup setup = Filled<Trig>(c);
    ParallelHarmonics parallel(setup, c.n);
    EXPECT_EQ(parallel.ConstantTerm(), setup.a[0]) << Name(c);
    for (std::int16_t k = 1; k <= c.n; ++k) {
      const HarmonicPair pair = Harmonics(setup, k);
      EXPECT_EQ(pair.a, setup.a[k]) << Name(c) << " a" << k;
      EXPECT_EQ(pair.b, setup.b[k]) << Name(c) << " b" << k;
      const HarmonicPair from_threads = parallel.Wait(k);
      EXPECT_EQ(from_threads.a, setup.a[k]) << Name(c) << " a" << k;
      EXPECT_EQ(from_threads.b, setup.b[k]) << Name(c) << " b" << k;
    }
  }
}

// With more threads than orders, the idle ones compute sines and cosines of the harmonics'
// pieces ahead of their additions: long grids, few orders, up to twelve threads.
TEST(FastPath, HarmonicsSharedWithIdleThreadsAreTheSameBits) {
  for (const Case c : {Case{60, 1}, Case{25.1L, 3}, Case{-9.5L, 2}, Case{1, 7}}) {
    const SeriesSetup setup = Filled<Trig>(c);
    for (const unsigned threads : {2u, 5u, 12u}) {
      ParallelHarmonics parallel(setup, c.n, threads);
      EXPECT_EQ(parallel.ConstantTerm(), setup.a[0]) << Name(c);
      for (std::int16_t k = 1; k <= c.n; ++k) {
        const HarmonicPair pair = parallel.Wait(k);
        EXPECT_EQ(pair.a, setup.a[k]) << Name(c) << " a" << k << ", threads " << threads;
        EXPECT_EQ(pair.b, setup.b[k]) << Name(c) << " b" << k << ", threads " << threads;
      }
    }
  }
}

// Leaving while the harmonics' pieces are under way stops their helpers too (or the test hangs).
TEST(FastPath, SharedHarmonicsLeftUnfinishedStop) {
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(3000));
  const Real a0 = ConstantTerm(setup);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ParallelHarmonics(setup, 2, 8).ConstantTerm(), a0);
}

TEST(FastPath, AllOrdersInOnePassAreThePartialSumsAtEveryGridPoint) {
  for (const Case& c : kCases) {
    const SeriesSetup setup = Filled<Trig>(c);
    std::vector<Real> sums(std::max<int>(c.n, 0) + 1);
    int mismatches = 0;
    // With no steps no curve is drawn, so no point is evaluated (at l = 0 none could be).
    for (std::int32_t i = 0; setup.m >= 1 && i <= setup.m; ++i) {
      const Real x = Real::Store(GridPoint(setup, i));
      PartialSums(setup, x, sums);
      for (std::int16_t k = 0; k <= c.n; ++k) mismatches += !(sums[k] == PartialSum(setup, x, k));
    }
    EXPECT_EQ(mismatches, 0) << Name(c);
  }
}

TEST(FastPath, PartialSumsAtSeveralPointsAreThePartialSumsAtEach) {
  for (const Case& c : kCases) {
    const SeriesSetup setup = Filled<Trig>(c);
    if (setup.m < 1) continue;
    // Seven points: a group computed together and a remainder one by one; orders past n and
    // past the tables repeat the last sum.
    std::vector<Real> xs;
    xs.reserve(7);
    for (std::int32_t i = 0; i < 7; ++i)
      xs.push_back(Real::Store(GridPoint(setup, i * setup.m / 6)));
    for (const std::size_t orders :
         {std::size_t{1}, std::size_t(c.n + 1), std::size_t{kMaxOrder + 3}}) {
      std::vector<Real> sums(xs.size() * orders);
      PartialSumsAt(setup, xs, sums);
      for (std::size_t p = 0; p < xs.size(); ++p) {
        for (std::size_t k = 0; k < orders; ++k) {
          ASSERT_EQ(sums[p * orders + k], PartialSum(setup, xs[p], static_cast<std::int16_t>(k)))
              << Name(c) << " point " << p << " order " << k << " of " << orders;
        }
      }
    }
  }
}

// The pixel rows found with the sums (the screen's row scale handed to the analysis) are the rows
// of the sums, where the build finds them so; a scale that is no double, and a row beyond 32 bits,
// are left to the sums and Round.
TEST(FastPath, PartialSumRowsAreTheRowsOfThePartialSums) {
  for (const Case& c : kCases) {
    const SeriesSetup setup = Filled<Trig>(c);
    if (setup.m < 1) continue;
    std::vector<Real> xs;
    xs.reserve(7);
    for (std::int32_t i = 0; i < 7; ++i) {
      xs.push_back(Real::Store(GridPoint(setup, i * setup.m / 6)));
    }
    for (const std::size_t orders : {std::size_t{1}, std::size_t(c.n + 1), std::size_t{103}}) {
      std::vector<std::int64_t> rows(xs.size() * orders);
      if (!ScaledPartialSumsAt(setup, xs, kFixedMapping.RowScale(), rows))
        continue;            // not in this build
      bool any_sum = false;  // from 2^-69 on: a row beyond 32 bits at a scale of 2^100
      for (std::size_t p = 0; p < xs.size(); ++p) {
        for (std::size_t k = 0; k < orders; ++k) {
          const Real sum = PartialSum(setup, xs[p], static_cast<std::int16_t>(k));
          ASSERT_EQ(rows[p * orders + k], kFixedMapping.Row(sum))
              << Name(c) << " point " << p << " order " << k << " of " << orders;
          any_sum |= std::fabs(static_cast<long double>(sum.value())) >= 0x1p-69L;
        }
      }
      EXPECT_FALSE(ScaledPartialSumsAt(setup, xs, {80.1L, 200}, rows)) << "a scale beyond doubles";
      EXPECT_EQ(ScaledPartialSumsAt(setup, xs, {0x1p100L, 200}, rows), !any_sum) << Name(c);
    }
  }
}

TEST(FastPath, OnScreenStepsAreTheStepsThatCanReachTheScreen) {
  for (const Extended l : {1.0L, 3.4L, 5.0L, 16.38L, 20.0L, 0.0L, -2.0L}) {
    SeriesSetup setup;
    SetUpGrid(setup, Real::Store(l));
    auto column = [&](std::int32_t i) {
      return ToScreen(Real::Store(GridPoint(setup, i)), Real{}).x;
    };
    std::int32_t first = 0, last = -1;
    for (std::int32_t i = 1; i <= setup.m; ++i) {
      if (column(i) >= 0 && column(i - 1) < kScreenWidth) {
        if (first == 0) first = i;
        last = i;
      }
    }
    const StepRange steps = OnScreenSteps(setup);
    if (last < first) {
      EXPECT_TRUE(steps.empty()) << static_cast<double>(l);
    } else {
      EXPECT_EQ(steps.first, first) << static_cast<double>(l);
      EXPECT_EQ(steps.last, last) << static_cast<double>(l);
    }
  }
}

// Keeps every finished picture.
class Pictures : public PictureObserver {
 public:
  void PictureFinished(const Screen& screen, std::string_view name) override {
    shots.emplace_back(std::string(name),
                       std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()));
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> shots;
};

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Draw(
    const SeriesSetup& setup, bool one_by_one, Evaluation evaluation,
    Framing framing = Framing::kFixed) {
  StringKeys keys(std::string(200, '\r'));
  RecordingOutput text;
  FakeClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  Pictures pictures;
  graphics.AddObserver(pictures);
  if (one_by_one) {
    DrawOneByOne(setup, graphics, console, evaluation, framing);
  } else {
    DrawAllAtOnce(setup, graphics, evaluation, framing);
  }
  return pictures.shots;
}

// One picture in mode 1, one per order S_0 ... S_n in mode 2.
std::size_t PicturesOfAMode(const SeriesSetup& setup, bool one_by_one) {
  return one_by_one ? static_cast<std::size_t>(setup.n) + 1 : 1;
}

TEST(FastPath, SameScreensInBothModes) {
  for (const Case& c : kCases) {
    const SeriesSetup setup = Filled<Trig>(c);
    for (const bool one_by_one : {false, true}) {
      const auto fast = Draw(setup, one_by_one, Evaluation::kFast);
      const auto direct = Draw(setup, one_by_one, Evaluation::kDirect);
      ASSERT_EQ(fast.size(), PicturesOfAMode(setup, one_by_one)) << Name(c);
      ASSERT_EQ(fast.size(), direct.size()) << Name(c);
      for (std::size_t p = 0; p < fast.size(); ++p) {
        EXPECT_EQ(fast[p].first, direct[p].first);
        EXPECT_TRUE(fast[p].second == direct[p].second)
            << Name(c) << (one_by_one ? " mode 2 picture " : " mode 1 ") << fast[p].first;
      }
    }
  }
}

// The pictures fitted to the interval: the fast evaluation's tables hold the fitted pixels too.
TEST(FastPath, SameFittedScreensInBothModes) {
  for (const Case& c : kCases) {
    const SeriesSetup setup = Filled<Trig>(c);
    for (const bool one_by_one : {false, true}) {
      const auto fast = Draw(setup, one_by_one, Evaluation::kFast, Framing::kFitted);
      const auto direct = Draw(setup, one_by_one, Evaluation::kDirect, Framing::kFitted);
      const auto fixed = Draw(setup, one_by_one, Evaluation::kFast);
      ASSERT_EQ(fast.size(), PicturesOfAMode(setup, one_by_one)) << Name(c);
      ASSERT_EQ(fast.size(), direct.size()) << Name(c);
      ASSERT_EQ(fast.size(), fixed.size()) << Name(c);
      for (std::size_t p = 0; p < fast.size(); ++p) {
        EXPECT_TRUE(fast[p].second == direct[p].second)
            << Name(c) << (one_by_one ? " mode 2 picture " : " mode 1 ") << fast[p].first;
        // Only l = 0, which has no width to fit, keeps the fixed scale.
        EXPECT_EQ(fast[p].second == fixed[p].second, c.l == 0) << Name(c);
      }
    }
  }
}

// Fitted to long intervals, hundreds of grid points share a pixel column, and the slices of the
// threads cut columns apart: still the pixels of drawing every segment.
TEST(FastPath, SameFittedScreensOfLongIntervals) {
  for (const Case c : {Case{10, 6}, Case{100, 2}, Case{-37.5L, 3}}) {
    const SeriesSetup setup = Filled<Trig>(c);
    for (const bool one_by_one : {false, true}) {
      const auto fast = Draw(setup, one_by_one, Evaluation::kFast, Framing::kFitted);
      const auto direct = Draw(setup, one_by_one, Evaluation::kDirect, Framing::kFitted);
      ASSERT_EQ(fast.size(), PicturesOfAMode(setup, one_by_one)) << Name(c);
      ASSERT_EQ(fast.size(), direct.size()) << Name(c);
      for (std::size_t p = 0; p < fast.size(); ++p) {
        EXPECT_TRUE(fast[p].second == direct[p].second)
            << Name(c) << (one_by_one ? " mode 2 picture " : " mode 1 ") << fast[p].first;
      }
    }
  }
}

// Points along a grid: columns that never go back, often several points to a column, rows up and
// down, some far off the screen, and columns off either edge.
std::vector<ScreenPoint> WanderingPoints() {
  std::vector<ScreenPoint> points;
  std::int64_t x = -3, y = 100;
  for (int i = 0; i < 3000; ++i) {
    points.push_back({x, y});
    if ((i * 7919) % 13 < 3) ++x;         // 3 columns in 13 points: about 4 points each
    if (i % 500 == 499) x += 4;           // and a few columns with no point
    y += (i * 104729) % 23 - 11;          // up and down by up to 11 rows
    if (i % 997 == 996) y = 2 * 350 - y;  // mirrored about the bottom edge: off the screen
  }
  return points;
}

bool SamePixels(const PixelMask& a, const PixelMask& b) {
  return std::ranges::equal(a.bits(), b.bits());
}

PixelMask SegmentBySegment(const std::vector<ScreenPoint>& points) {
  PixelMask mask;
  for (std::size_t s = 0; s + 1 < points.size(); ++s) {
    mask.Line(points[s + 1].x, points[s + 1].y, points[s].x, points[s].y);
  }
  return mask;
}

ColumnPolylines Kept(const std::vector<ScreenPoint>& points, std::size_t from, std::size_t to) {
  ColumnPolylines polyline(2);  // the second curve mirrors the first
  for (std::size_t p = from; p < to; ++p) {
    const std::int64_t rows[2] = {points[p].y, 349 - points[p].y};
    polyline.Add(points[p].x, rows);
  }
  return polyline;
}

TEST(ColumnPolylines, KeptPerColumnAreThePixelsOfEverySegment) {
  const std::vector<ScreenPoint> points = WanderingPoints();
  std::vector<ScreenPoint> mirrored = points;
  for (ScreenPoint& point : mirrored) point.y = 349 - point.y;
  const ColumnPolylines whole = Kept(points, 0, points.size());
  EXPECT_LT(whole.columns(), points.size() / 2) << "several points to a column";
  EXPECT_TRUE(SamePixels(whole.Pixels(0, 0), SegmentBySegment(points)));
  EXPECT_TRUE(SamePixels(whole.Pixels(1, 1), SegmentBySegment(mirrored)));
  PixelMask both = SegmentBySegment(points);
  both.Merge(SegmentBySegment(mirrored));
  EXPECT_TRUE(SamePixels(whole.Pixels(0, 1), both));
  // One point alone draws nothing; two in one column, the pixels between them.
  EXPECT_TRUE(SamePixels(Kept(points, 0, 1).Pixels(0, 1), PixelMask()));
  const std::vector<ScreenPoint> two = {{5, 10}, {5, 14}};
  EXPECT_TRUE(SamePixels(Kept(two, 0, 2).Pixels(0, 0), SegmentBySegment(two)));
}

TEST(ColumnPolylines, CutAnywhereAndJoinedAgainAreTheSame) {
  const std::vector<ScreenPoint> points = WanderingPoints();
  const PixelMask whole = Kept(points, 0, points.size()).Pixels(0, 1);
  for (std::size_t cut = 0; cut <= points.size(); cut += 37) {
    ColumnPolylines joined = Kept(points, 0, cut);
    joined.Append(Kept(points, cut, points.size()));
    ASSERT_TRUE(SamePixels(joined.Pixels(0, 1), whole)) << "cut before point " << cut;
  }
}

// Many curves at once are drawn on several threads, one mask for a slice of them: their union is
// every curve's pixels, whatever range of curves is asked for.
TEST(ColumnPolylines, ManyCurvesAtOnceAreTheUnionOfEach) {
  constexpr std::size_t kCurves = 70;
  const std::vector<ScreenPoint> points = WanderingPoints();
  ColumnPolylines polylines(kCurves);
  std::vector<std::int64_t> rows(kCurves);
  for (const ScreenPoint& point : points) {
    for (std::size_t k = 0; k < kCurves; ++k) {
      rows[k] = point.y + static_cast<std::int64_t>(k * 5 % 37) - 18;  // shifted up and down
    }
    polylines.Add(point.x, rows.data());
  }
  for (const auto& [from, to] : {std::pair{0, 69}, std::pair{-5, 100}, std::pair{3, 40}}) {
    PixelMask each;
    for (int k = std::max(from, 0); k <= std::min(to, 69); ++k) {
      each.Merge(polylines.Pixels(k, k));
    }
    EXPECT_TRUE(SamePixels(polylines.Pixels(from, to), each)) << from << " ... " << to;
  }
}

// The slices of a picture are joined one after another, some of them empty, and a polyline goes on
// taking points after a join: the pieces draw as the whole.
TEST(ColumnPolylines, JoinedFromManyPiecesAreTheSame) {
  const std::vector<ScreenPoint> points = WanderingPoints();
  const ColumnPolylines all = Kept(points, 0, points.size());
  const PixelMask whole = all.Pixels(0, 1);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{29}}) {
    ColumnPolylines joined(2);
    joined.Reserve(4);
    std::size_t from = 0;
    for (; from + piece < points.size(); from += piece) {
      joined.Append(Kept(points, from, from));  // an empty slice
      joined.Append(Kept(points, from, from + piece));
    }
    // The rest point by point, after the joins.
    for (; from < points.size(); ++from) {
      const std::int64_t rows[2] = {points[from].y, 349 - points[from].y};
      joined.Add(points[from].x, rows);
    }
    EXPECT_EQ(joined.columns(), all.columns()) << "pieces of " << piece;
    ASSERT_TRUE(SamePixels(joined.Pixels(0, 1), whole)) << "pieces of " << piece;
  }
}

// A slice that fails ends the work, on whatever thread it ran: its exception reaches the caller.
TEST(FastPath, ExceptionOfASliceReachesTheCaller) {
  const auto fail_at_the_end = [](std::size_t, std::size_t end, std::size_t, StopToken) {
    if (end == 100000) throw std::runtime_error("the last slice");
  };
  EXPECT_THROW(ParallelFor(100000, 10, fail_at_the_end), std::runtime_error);
  const WaitWatch watched([] {});  // the calling thread waits for every slice, even a lone one
  EXPECT_THROW(ParallelFor(100000, 100000, fail_at_the_end), std::runtime_error);
}

TEST(TrigChoice, ListingsOfManyIntervalsAreTheSame) {
  for (int step = 1; step <= 24; ++step) {
    const Case c{0.05L + step * step * 0.028L, 20};  // from 0.078 to 16.18, denser when small
    const SeriesSetup chosen = Filled<Trig>(c);
    const SeriesSetup library = Filled<LibraryTrig>(c);
    for (std::int16_t k = 1; k <= c.n; ++k) {
      EXPECT_EQ(Listed(chosen.a[k]), Listed(library.a[k])) << Name(c) << " a" << k;
      EXPECT_EQ(Listed(chosen.b[k]), Listed(library.b[k])) << Name(c) << " b" << k;
    }
  }
}

TEST(TrigChoice, ChangesNoPrintedDigitAndNoPixel) {
  for (const Case& c : kCases) {
    const SeriesSetup chosen = Filled<Trig>(c);
    const SeriesSetup library = Filled<LibraryTrig>(c);
    for (std::int16_t k = 0; k <= std::max<std::int16_t>(c.n, 0); ++k) {
      EXPECT_EQ(Listed(chosen.a[k]), Listed(library.a[k])) << Name(c) << " a" << k;
      EXPECT_EQ(Listed(chosen.b[k]), Listed(library.b[k])) << Name(c) << " b" << k;
    }
    // The curves go through the same pixels at every grid point, so every line is the same.
    int moved = 0;
    std::vector<Real> sums(std::max<int>(c.n, 0) + 1);
    for (std::int32_t i = 0; chosen.m >= 1 && i <= chosen.m; ++i) {
      const Real x = Real::Store(GridPoint(chosen, i));
      PartialSums(chosen, x, sums);
      for (std::int16_t k = 0; k <= c.n; ++k) {
        const Real by_library = PartialSumWith<LibraryTrig>(library, x, k);
        moved += ToScreen(x, sums[k]) != ToScreen(x, by_library);
      }
    }
    EXPECT_EQ(moved, 0) << Name(c);
  }
}

}  // namespace
}  // namespace fourier
