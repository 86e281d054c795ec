// The harmonics' worker threads when memory runs out on them: whoever waits for the harmonics
// gets std::bad_alloc (which the program reports as too little memory), and the process goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "analysis/harmonics.hpp"

namespace {

// While set, every allocation fails except on the thread that set it.
std::atomic<bool> g_refuse_other_threads{false};
std::thread::id g_allowed_thread;

bool Refused() {
  return g_refuse_other_threads.load() && std::this_thread::get_id() != g_allowed_thread;
}

}  // namespace

// This test program's allocations, which Refused can make fail.
void* operator new(std::size_t size) {
  if (Refused()) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// g++ takes free inside the replacing delete for a mismatch with new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace fourier {
namespace {

TEST(HarmonicsShortOfMemory, AWorkersFailedAllocationReachesTheCallerAsBadAlloc) {
  if (!ThreadsAvailable()) GTEST_SKIP() << "no threads here";
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(1));
  g_allowed_thread = std::this_thread::get_id();
  g_refuse_other_threads = true;
  bool threw = false;
  {
    ParallelHarmonics harmonics(setup, 3, 2);
    try {
      harmonics.ConstantTerm();
      for (std::int16_t k = 1; k <= 3; ++k) harmonics.Wait(k);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  g_refuse_other_threads = false;
  EXPECT_TRUE(threw) << "the harmonics were computed although no worker could allocate";
  // Once memory is there again, the harmonics are computed as ever.
  ParallelHarmonics again(setup, 3, 2);
  const HarmonicPair computed = again.Wait(3), alone = Harmonics(setup, 3);
  EXPECT_EQ(computed.a, alone.a);
  EXPECT_EQ(computed.b, alone.b);
}

// Twenty harmonics on two threads: two groups in lanes, which need no memory of their own, then
// four harmonics alone, whose threads cannot get theirs. The groups' pairs come with their bits
// or the failure comes first; the harmonics alone never come.
TEST(HarmonicsShortOfMemory, AFailureAfterTheGroupsReachesTheCallerAndNoPairIsWrong) {
  if (!ThreadsAvailable()) GTEST_SKIP() << "no threads here";
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(1));
  std::vector<HarmonicPair> alone(21);
  for (std::int16_t k = 1; k <= 20; ++k) alone[k] = Harmonics(setup, k);
  g_allowed_thread = std::this_thread::get_id();
  g_refuse_other_threads = true;
  bool threw = false;
  std::vector<HarmonicPair> waited;
  {
    ParallelHarmonics harmonics(setup, 20, 2);
    try {
      for (std::int16_t k = 1; k <= 20; ++k) waited.push_back(harmonics.Wait(k));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  g_refuse_other_threads = false;
  EXPECT_TRUE(threw) << "the harmonics alone were computed although no worker could allocate";
  EXPECT_LE(waited.size(), 16U);
  for (std::size_t i = 0; i < waited.size(); ++i) {
    EXPECT_EQ(waited[i].a, alone[i + 1].a) << "a_" << i + 1;
    EXPECT_EQ(waited[i].b, alone[i + 1].b) << "b_" << i + 1;
  }
}

}  // namespace
}  // namespace fourier
