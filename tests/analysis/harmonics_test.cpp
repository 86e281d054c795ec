// The harmonics on all cores in groups: how they are cut into units, and the bits of every pair
// whatever the grouping, the threads, the order of the waits, a stop or a break in a group.
#include "analysis/harmonics.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace fourier {
namespace {

using Unit = ParallelHarmonics::Unit;

SeriesSetup GridOf(Extended l) {
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(l));
  return setup;
}

std::string Where(int n, unsigned threads) {
  return "n = " + std::to_string(n) + ", threads " + std::to_string(threads);
}

// The units of a plan: the constant term first, then every order once, the lowest first, in
// groups of at most eight before the harmonics alone.
void ExpectCoversTheOrdersInOrder(const std::vector<Unit>& units, int n, const std::string& where) {
  ASSERT_FALSE(units.empty()) << where;
  EXPECT_EQ(units[0].first, 0) << where;
  int next = 1;
  bool alone_seen = false;
  for (std::size_t u = 1; u < units.size(); ++u) {
    const Unit& unit = units[u];
    EXPECT_EQ(unit.first, next) << where << ", unit " << u;
    EXPECT_GE(unit.count, 1) << where;
    EXPECT_LE(unit.count, unit.in_lanes ? kHarmonicsAtOnce : 1) << where;
    if (unit.in_lanes) {
      EXPECT_FALSE(alone_seen) << where << ": a group after a harmonic alone";
    }
    alone_seen = alone_seen || !unit.in_lanes;
    next = unit.first + unit.count;
  }
  EXPECT_EQ(next, n + 1) << where;
}

TEST(HarmonicsPlan, CoversEveryOrderOnceLowestFirst) {
  for (const int n : {0, 1, 5, 7, 8, 9, 16, 20, 63, 100}) {
    for (const unsigned threads : {0U, 1U, 2U, 3U, 8U, 15U, 64U}) {
      for (const bool in_lanes : {true, false}) {
        const std::vector<Unit> units = ParallelHarmonics::Plan(n, threads, in_lanes);
        ExpectCoversTheOrdersInOrder(units, n, Where(n, threads));
        if (!in_lanes) {
          EXPECT_EQ(units.size(), static_cast<std::size_t>(n) + 1) << Where(n, threads);
        }
      }
    }
  }
}

TEST(HarmonicsPlan, GroupsWhereTheyEndSoonerAndHarmonicsAloneWhereCoresWouldIdle) {
  const auto group = [](int first, int count) {
    return Unit{static_cast<std::int16_t>(first), static_cast<std::int16_t>(count), true};
  };
  const auto alone = [](int k) { return Unit{static_cast<std::int16_t>(k), 1, false}; };
  struct Case {
    int n;
    unsigned threads;
    std::vector<Unit> units;
  };
  const Case cases[] = {
      // One harmonic: a pass in lanes would compute eight.
      {1, 1, {Unit{}, alone(1)}},
      {1, 15, {Unit{}, alone(1)}},
      // Seven on one thread: one pass for all of them.
      {7, 1, {Unit{}, group(1, 7)}},
      // Twenty on two: a group each, then the four left over shared out alone.
      {20, 2, {Unit{}, group(1, 8), group(9, 8), alone(17), alone(18), alone(19), alone(20)}},
      // Sixteen on fifteen cores: a group would take longer than two harmonics alone a thread.
      {16,
       15,
       {Unit{}, alone(1), alone(2), alone(3), alone(4), alone(5), alone(6), alone(7), alone(8),
        alone(9), alone(10), alone(11), alone(12), alone(13), alone(14), alone(15), alone(16)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParallelHarmonics::Plan(c.n, c.threads, true), c.units) << Where(c.n, c.threads);
  }
  // A hundred on two threads or one: groups nearly all the way.
  for (const unsigned threads : {1U, 2U}) {
    const std::vector<Unit> units = ParallelHarmonics::Plan(100, threads, true);
    int grouped = 0;
    for (const Unit& unit : units) grouped += unit.in_lanes ? unit.count : 0;
    EXPECT_GE(grouped, 96) << Where(100, threads);
  }
}

// Every pair as Harmonics gives it, waited for from the highest order down (a later group done
// first) and from the lowest up, on no thread (the page's path), one, and many.
TEST(HarmonicsInGroups, AreEveryPairsBitsWhateverTheThreadsAndTheOrderOfTheWaits) {
  for (const Extended l : {1.0L, 3.7L}) {
    const SeriesSetup setup = GridOf(l);
    std::vector<HarmonicPair> alone(kMaxOrder + 1);
    for (std::int16_t k = 1; k <= kMaxOrder; ++k) alone[k] = Harmonics(setup, k);
    const Real a0 = ConstantTerm(setup);
    for (const std::int16_t n : {1, 5, 8, 9, 13, 20, 100}) {
      for (const unsigned threads : {0U, 1U, 2U, 3U, 15U}) {
        for (const bool downwards : {true, false}) {
          const std::string where = "l = " + std::to_string(static_cast<double>(l)) + ", " +
                                    Where(n, threads) + (downwards ? ", downwards" : "");
          ParallelHarmonics harmonics(setup, n, threads);
          for (int i = 1; i <= n; ++i) {
            const auto k = static_cast<std::int16_t>(downwards ? n + 1 - i : i);
            const HarmonicPair pair = harmonics.Wait(k);
            ASSERT_EQ(pair.a, alone[k].a) << where << ", a_" << k;
            ASSERT_EQ(pair.b, alone[k].b) << where << ", b_" << k;
          }
          EXPECT_EQ(harmonics.ConstantTerm(), a0) << where;
        }
      }
    }
  }
}

struct Break : std::runtime_error {
  Break() : std::runtime_error("break") {}
};

// A Ctrl-Break while the threads are in the middle of their groups leaves Wait with it, and the
// threads stop (or the test hangs).
TEST(HarmonicsInGroups, ABreakWhileGroupsAreUnderWayStopsThem) {
  if (!ThreadsAvailable()) GTEST_SKIP() << "no threads here";
  const SeriesSetup setup = GridOf(3000);  // about a second of work on two threads
  for (const unsigned threads : {2U, 15U}) {
    ParallelHarmonics harmonics(setup, 100, threads);
    const WaitWatch watched([] { throw Break(); });
    EXPECT_THROW(harmonics.Wait(100), Break) << threads << " threads";
  }
}

// Without threads a break inside a group leaves Wait; the group is computed again, whole, at the
// next Wait, with the same bits.
int g_breaks_before_throwing = 0;
void BreakOnce() {
  if (g_breaks_before_throwing-- == 0) throw Break();
}

TEST(HarmonicsInGroups, ABreakInAGroupWithoutThreadsLeavesNoPairHalfDone) {
  const SeriesSetup setup = GridOf(5);  // m = 10000: several runs between breaks a harmonic
  for (const int breaks : {0, 1, 2}) {  // before the group, and within it
    ParallelHarmonics harmonics(setup, 20, 0);
    g_breaks_before_throwing = breaks;
    SetWorkBreakHook(&BreakOnce);
    EXPECT_THROW(harmonics.Wait(3), Break) << breaks;
    SetWorkBreakHook(nullptr);
    for (const std::int16_t k : {3, 1, 8, 9, 20}) {
      const HarmonicPair pair = harmonics.Wait(k), alone = Harmonics(setup, k);
      EXPECT_EQ(pair.a, alone.a) << "breaks " << breaks << ", a_" << k;
      EXPECT_EQ(pair.b, alone.b) << "breaks " << breaks << ", b_" << k;
    }
  }
}

}  // namespace
}  // namespace fourier
