// The constant term and the coefficients of the harmonics computed on all cores, handed out in
// order as they are done.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "analysis/series.hpp"
#include "platform/threads/parallel.hpp"

namespace fourier {

class ParallelHarmonics {
 public:
  // Starts computing the constant term, then a_k and b_k for k = 1 ... n (at most kMaxOrder),
  // the lowest orders first, on at most `threads` threads (where the build has them): in groups
  // of up to kHarmonicsAtOnce harmonics a pass (HarmonicsInLanes) where their sums run in vector
  // lanes, one at a time where that spreads them better over the threads (Plan). The setup's
  // grid must stay as it is while they are computed.
  ParallelHarmonics(const SeriesSetup& setup, std::int16_t n, unsigned threads = WorkerCount());
  // Stops what is not done yet and waits for the threads.
  ~ParallelHarmonics();
  ParallelHarmonics(const ParallelHarmonics&) = delete;
  ParallelHarmonics& operator=(const ParallelHarmonics&) = delete;

  // The constant term a_0, waiting until it is done (computing it where there are no threads).
  Real ConstantTerm();
  // The pair of harmonic k (1 ... n), waiting until it is done (computing it, those below it and
  // the rest of its group, where there are no threads); hands on what a worker failed with
  // (std::bad_alloc) when that came first.
  HarmonicPair Wait(std::int16_t k);

  // What the threads take one after another, in this order: the constant term (first = 0), then
  // the harmonics first ... first + count - 1 in one pass, in lanes, or one harmonic alone
  // (count 1, not in lanes), whose pieces idle threads may share.
  struct Unit {
    std::int16_t first = 0;
    std::int16_t count = 1;
    bool in_lanes = false;
    friend bool operator==(const Unit&, const Unit&) = default;
  };
  // The units for n harmonics on `threads` threads (none: the calling thread), where a pass of a
  // group in lanes costs about kGroupCost harmonics alone (in_lanes false: the build or the
  // function has no such pass, and every harmonic goes alone). Groups of kHarmonicsAtOnce, the
  // last one perhaps smaller, then harmonics alone: as many groups as give the earliest end when
  // the threads take the units in order, each the next when free (ties: the least work).
  static std::vector<Unit> Plan(int n, unsigned threads, bool in_lanes);
  // A group's pass in lanes against a harmonic alone (the benchmark's eight harmonics in lanes,
  // 0.83 ms, against 1.37 ms one by one, with AVX-512).
  static constexpr double kGroupCost = 5.0;

  // A harmonic's grid goes in pieces of this many points. Once every harmonic has a thread, a
  // thread left without one takes the sines and cosines of pieces of a harmonic under way; the
  // harmonic's own thread adds up all its terms, in their one order.
  static constexpr std::int32_t kPiece = 4096;
  // How many pieces of a harmonic may be ready or under way ahead of its additions.
  static constexpr int kPiecesAhead = 8;

 private:
  // A harmonic under way, under mutex_: its pieces, and those whose trigonometry helpers took.
  struct Progress {
    std::int16_t k = 0;
    std::int64_t pieces = 0;
    std::int64_t taken = 0;  // pieces whose trigonometry has been taken, by anyone
    std::int64_t added = 0;  // pieces whose terms are in the sums
    std::array<bool, kPiecesAhead> ready{};
    std::vector<HarmonicSineCosine> trig;  // a piece each, by piece number modulo kPiecesAhead
    std::condition_variable piece_ready;   // a helper's piece of it is ready: its own thread waits
  };

  void Work(StopToken stop);
  // A unit's pairs, on a worker thread: [0] is the constant term's or its first harmonic's.
  std::array<HarmonicPair, kHarmonicsAtOnce> ComputeUnit(const Unit& unit, const StopToken& stop);
  // Computes the units up to the one of harmonic k on the calling thread (no threads).
  void ComputeUpTo(std::int16_t k);
  HarmonicPair ComputeHarmonic(std::int16_t k, const StopToken& stop);
  // The pieces of a harmonic under way, with a helper's sines and cosines where it took some.
  void AddPieces(Progress& progress, HarmonicPair& pair, const StopToken& stop);
  // Takes the trigonometry of a piece of the lowest harmonic under way that has one to spare,
  // computes it without the lock and marks it ready; false when no harmonic had one.
  bool Help(std::unique_lock<std::mutex>& lock);
  // How many pieces of a harmonic under way a helper may take now (under mutex_): those after
  // the one its own thread is at, within the pieces ahead, not taken yet.
  static std::int64_t PiecesForHelpers(const Progress& progress);
  // Gives a harmonic under way the room for its helpers' pieces; false when memory is short.
  bool MakeRoomForHelpers(Progress& progress);
  std::span<HarmonicSineCosine> Slot(Progress& progress, std::int64_t piece) const;

  const SeriesSetup& setup_;
  int count_;
  std::int32_t plus_one_ = 0;        // FirstPointAtPlusOne(setup_)
  std::vector<HarmonicPair> pairs_;  // pairs_[0].a is the constant term
  std::vector<bool> done_;
  // The first failure of a worker (out of memory), under mutex_: Wait raises it again.
  std::exception_ptr failure_;
  // Every harmonic's record, kept until the threads are joined (a helper may still be filling a
  // piece of a harmonic that stopped), and those under way, by order.
  std::vector<std::unique_ptr<Progress>> records_;
  std::vector<Progress*> under_way_;
  std::vector<Unit> units_;
  std::vector<int> unit_of_;  // unit_of_[k]: the unit harmonic k (0: the constant term) is in
  std::size_t next_ = 0;      // the next unit to compute, under mutex_
  bool closing_ = false;      // under mutex_: the threads are to stop
  std::mutex mutex_;
  std::condition_variable finished_;  // a pair is done
  // Helpers wait here for a piece to take: all are woken when a harmonic's own thread takes a
  // piece itself (the pieces ahead of it become theirs) or a harmonic ends, one when a piece is
  // added and half the pieces ahead are left to take; a helper with nothing to take sleeps.
  std::condition_variable pieces_;
  StoppingThreads threads_;  // last: they go first
};

}  // namespace fourier
