// Worker threads for the constant term and the harmonics.
#include "analysis/harmonics.hpp"

#include <algorithm>
#include <new>

#include "analysis/grid_walk.hpp"

namespace fourier {
namespace {

// How many points' sines and cosines a harmonic's own thread finds before adding their terms.
constexpr std::int32_t kOwnBlock = 64;

using Unit = ParallelHarmonics::Unit;

// Whether HarmonicsInLanes runs the setup's harmonics side by side in lanes (the step, with the
// build's sines and cosines of doubles taken many at a time), and not one after another.
bool GroupsGoInLanes(const SeriesSetup& setup) {
  return kTrigTakesMany<Trig> && IsStep(setup);
}

// The constant term, groups of harmonics in lanes (up to `groups` of them), then harmonics alone.
std::vector<Unit> UnitsWithGroups(int n, int groups) {
  std::vector<Unit> units{Unit{}};
  int k = 1;
  for (int group = 0; group < groups && k <= n; ++group) {
    const int count = std::min(kHarmonicsAtOnce, n - k + 1);
    units.push_back({static_cast<std::int16_t>(k), static_cast<std::int16_t>(count), true});
    k += count;
  }
  for (; k <= n; ++k) units.push_back({static_cast<std::int16_t>(k), 1, false});
  return units;
}

// When the threads, each taking the next unit as soon as it is free, have done them all, and the
// work of all of them, both in the time of a harmonic alone. The constant term of the step (the
// only function whose groups go in lanes) takes microseconds.
struct UnitsCost {
  double end = 0, work = 0;
};
UnitsCost CostOf(const std::vector<Unit>& units, unsigned threads) {
  std::vector<double> free_at(std::max(threads, 1U), 0.0);
  UnitsCost cost;
  for (const Unit& unit : units) {
    if (unit.first == 0) continue;
    const double each = unit.in_lanes ? ParallelHarmonics::kGroupCost : 1.0;
    *std::min_element(free_at.begin(), free_at.end()) += each;
    cost.work += each;
  }
  cost.end = *std::max_element(free_at.begin(), free_at.end());
  return cost;
}

// How many of a harmonic's threads the unit keeps busy: a group its own, a harmonic alone also
// a helper for each of its pieces ahead.
std::int64_t ThreadsBusyWith(const Unit& unit, std::int64_t pieces) {
  if (unit.first == 0 || unit.in_lanes) return 1;
  return std::clamp<std::int64_t>(pieces, 1, std::int64_t{ParallelHarmonics::kPiecesAhead});
}

}  // namespace

std::vector<Unit> ParallelHarmonics::Plan(int n, unsigned threads, bool in_lanes) {
  n = std::clamp(n, 0, kMaxOrder);
  if (!in_lanes) return UnitsWithGroups(n, 0);
  const int most = (n + kHarmonicsAtOnce - 1) / kHarmonicsAtOnce;
  std::vector<Unit> best = UnitsWithGroups(n, 0);
  UnitsCost best_cost = CostOf(best, threads);
  constexpr double kTie = 1e-9;
  for (int groups = 1; groups <= most; ++groups) {
    std::vector<Unit> units = UnitsWithGroups(n, groups);
    const UnitsCost cost = CostOf(units, threads);
    const bool sooner = cost.end < best_cost.end - kTie;
    const bool as_soon_with_less = cost.end < best_cost.end + kTie && cost.work < best_cost.work;
    if (sooner || as_soon_with_less) {
      best = std::move(units);
      best_cost = cost;
    }
  }
  return best;
}

ParallelHarmonics::ParallelHarmonics(const SeriesSetup& setup, std::int16_t n, unsigned threads)
    : setup_(setup),
      count_(std::clamp<int>(n, 0, kMaxOrder)),
      pairs_(count_ + 1),
      done_(count_ + 1, false),
      records_(count_ + 1),
      under_way_(count_ + 1, nullptr),
      unit_of_(count_ + 1, 0) {
  // Without threads the pairs are computed in Wait, on the calling thread. A thread for each
  // unit, and more while there are pieces of the harmonics alone to share: one under way keeps
  // at most kPiecesAhead threads busy (its own and a helper for each piece ahead), so more would
  // only wait.
  const unsigned available = ThreadsAvailable() ? threads : 0;
  units_ = Plan(count_, available, GroupsGoInLanes(setup_));
  for (std::size_t u = 0; u < units_.size(); ++u) {
    for (int i = 0; i < units_[u].count; ++i) unit_of_[units_[u].first + i] = static_cast<int>(u);
  }
  const std::int64_t pieces = PieceCount(setup_.m, kPiece);
  std::int64_t useful = 0;
  for (const Unit& unit : units_) useful += ThreadsBusyWith(unit, pieces);
  const auto workers = static_cast<unsigned>(std::min<std::int64_t>(available, useful));
  if (workers == 0) return;
  if (setup_.m >= 1) plus_one_ = FirstPointAtPlusOne(setup_);
  for (unsigned i = 0; i < workers; ++i) {
    threads_.Start([this](StopToken stop) { Work(stop); });
  }
}

ParallelHarmonics::~ParallelHarmonics() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  pieces_.notify_all();
  threads_.StopAndJoin();
}

void ParallelHarmonics::Work(StopToken stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (closing_ || stop.stop_requested()) return;
    if (next_ >= units_.size()) {
      // Every unit has a thread: help the harmonics under way until all are done.
      if (Help(lock)) continue;
      const bool any_under_way = std::any_of(under_way_.begin(), under_way_.end(),
                                             [](const Progress* p) { return p != nullptr; });
      if (!any_under_way) return;
      pieces_.wait(lock);
      continue;
    }
    const Unit unit = units_[next_++];
    lock.unlock();
    std::array<HarmonicPair, kHarmonicsAtOnce> pairs;
    try {
      pairs = ComputeUnit(unit, stop);
    } catch (...) {
      // Out of memory on this thread: the caller's Wait raises it, as the calling thread would.
      lock.lock();
      if (!failure_) failure_ = std::current_exception();
      finished_.notify_all();
      return;
    }
    lock.lock();
    if (stop.stop_requested()) return;  // left unfinished: nobody waits for it any more
    for (int i = 0; i < unit.count; ++i) {
      pairs_[unit.first + i] = pairs[static_cast<std::size_t>(i)];
      done_[unit.first + i] = true;
    }
    finished_.notify_all();
  }
}

std::array<HarmonicPair, kHarmonicsAtOnce> ParallelHarmonics::ComputeUnit(const Unit& unit,
                                                                          const StopToken& stop) {
  std::array<HarmonicPair, kHarmonicsAtOnce> pairs;
  if (unit.first == 0) {
    pairs[0] = {fourier::ConstantTerm(setup_, stop), Real{}};
  } else if (unit.in_lanes) {
    HarmonicsInLanes(setup_, unit.first, unit.count, pairs.data(), stop);
  } else {
    pairs[0] = ComputeHarmonic(unit.first, stop);
  }
  return pairs;
}

HarmonicPair ParallelHarmonics::ComputeHarmonic(std::int16_t k, const StopToken& stop) {
  HarmonicPair pair;
  if (setup_.m < 1) return pair;
  auto record = std::make_unique<Progress>();
  Progress& progress = *record;
  progress.k = k;
  progress.pieces = PieceCount(setup_.m, kPiece);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    records_[k] = std::move(record);
    under_way_[k] = &progress;
  }
  AddPieces(progress, pair, stop);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    under_way_[k] = nullptr;
    // Done, every piece a helper took was added, and no helper writes to it any more; stopped,
    // one may, and the record goes after the threads are joined.
    if (progress.added == progress.pieces) progress.trig = {};
  }
  pieces_.notify_all();  // helpers that wait may find nothing left, and go
  return pair;
}

void ParallelHarmonics::AddPieces(Progress& progress, HarmonicPair& pair, const StopToken& stop) {
  std::array<HarmonicSineCosine, kOwnBlock> block;
  for (std::int64_t piece = 0; piece < progress.pieces; ++piece) {
    if (stop.stop_requested()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    const bool mine = progress.taken == piece;
    if (mine) ++progress.taken;
    const std::int32_t first = PieceFirst(piece, kPiece), size = PieceSize(setup_.m, piece, kPiece);
    if (mine) {
      lock.unlock();
      // The pieces ahead of this one are the helpers' to take now.
      if (piece + 1 < progress.pieces) pieces_.notify_all();
      ForBlocks(first, first + (size - 1), kOwnBlock, [&](std::int32_t start, std::int32_t count) {
        const std::span<HarmonicSineCosine> trig(block.data(), static_cast<std::size_t>(count));
        HarmonicTrig(setup_, progress.k, start, trig);
        AddHarmonicTerms(setup_, plus_one_, start, trig, pair);
      });
      lock.lock();
    } else {
      // A helper took it, and finishes it whatever happens.
      const std::size_t slot = static_cast<std::size_t>(piece % kPiecesAhead);
      progress.piece_ready.wait(lock, [&] { return progress.ready[slot]; });
      lock.unlock();
      AddHarmonicTerms(setup_, plus_one_, first, Slot(progress, piece), pair);
      lock.lock();
      progress.ready[slot] = false;
    }
    progress.added = piece + 1;
    // One more piece within reach of the helpers. A helper awake takes the pieces within reach
    // one after another; a sleeping one is woken only once half of them wait, so that it finds
    // several (one woken for each piece would sleep and wake again for every piece).
    const bool wake = PiecesForHelpers(progress) >= kPiecesAhead / 2;
    lock.unlock();
    if (wake) pieces_.notify_one();
  }
}

std::int64_t ParallelHarmonics::PiecesForHelpers(const Progress& progress) {
  // Until its own thread has taken the piece it is at, the helpers' pieces start after none.
  if (progress.taken <= progress.added) return 0;
  const std::int64_t reach = std::min(progress.pieces, progress.added + kPiecesAhead);
  return std::max<std::int64_t>(0, reach - progress.taken);
}

bool ParallelHarmonics::Help(std::unique_lock<std::mutex>& lock) {
  for (Progress* entry : under_way_) {
    if (entry == nullptr) continue;
    Progress& progress = *entry;
    // The piece after the one its own thread is at, within the pieces ahead.
    const std::int64_t piece = progress.taken;
    if (PiecesForHelpers(progress) == 0) continue;
    if (progress.trig.empty() && !MakeRoomForHelpers(progress)) return false;
    ++progress.taken;
    lock.unlock();
    HarmonicTrig(setup_, progress.k, PieceFirst(piece, kPiece), Slot(progress, piece));
    lock.lock();
    progress.ready[static_cast<std::size_t>(piece % kPiecesAhead)] = true;
    progress.piece_ready.notify_one();  // its own thread, the only one that waits for it
    return true;
  }
  return false;
}

bool ParallelHarmonics::MakeRoomForHelpers(Progress& progress) {
  try {
    progress.trig.resize(std::size_t{kPiecesAhead} * kPiece);
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // helping is only sooner: the harmonic's own thread does without it
  }
}

std::span<HarmonicSineCosine> ParallelHarmonics::Slot(Progress& progress,
                                                      std::int64_t piece) const {
  const auto offset = static_cast<std::size_t>(piece % kPiecesAhead) * kPiece;
  return std::span(progress.trig)
      .subspan(offset, static_cast<std::size_t>(PieceSize(setup_.m, piece, kPiece)));
}

Real ParallelHarmonics::ConstantTerm() {
  return Wait(0).a;
}

void ParallelHarmonics::ComputeUpTo(std::int16_t k) {
  for (; next_ <= static_cast<std::size_t>(unit_of_[k]); ++next_) {
    const Unit& unit = units_[next_];
    HarmonicPair* pairs = &pairs_[unit.first];
    if (unit.first == 0) {
      *pairs = {fourier::ConstantTerm(setup_, {}, &WorkBreak), Real{}};
    } else {
      WorkBreak();
      if (unit.in_lanes) {
        HarmonicsInLanes(setup_, unit.first, unit.count, pairs, {}, &WorkBreak);
      } else {
        *pairs = Harmonics(setup_, unit.first, {}, &WorkBreak);
      }
    }
    std::fill_n(done_.begin() + unit.first, unit.count, true);
  }
}

HarmonicPair ParallelHarmonics::Wait(std::int16_t k) {
  if (threads_.empty()) {
    ComputeUpTo(k);
    return pairs_[k];
  }
  std::unique_lock<std::mutex> lock(mutex_);
  WaitWatched(lock, finished_, [&] { return done_[k] || failure_; });
  if (!done_[k]) std::rethrow_exception(failure_);
  return pairs_[k];
}

}  // namespace fourier
