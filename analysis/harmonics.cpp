// Worker threads for the constant term and the harmonics.
#include "analysis/harmonics.hpp"

#include <algorithm>
#include <new>

#include "analysis/grid_walk.hpp"

namespace fourier {
namespace {

// How many points' sines and cosines a harmonic's own thread finds before adding their terms.
constexpr std::int32_t kOwnBlock = 64;

}  // namespace

ParallelHarmonics::ParallelHarmonics(const SeriesSetup& setup, std::int16_t n, unsigned threads)
    : setup_(setup),
      count_(std::clamp<int>(n, 0, kMaxOrder)),
      pairs_(count_ + 1),
      done_(count_ + 1, false),
      records_(count_ + 1),
      under_way_(count_ + 1, nullptr) {
  // Without threads the pairs are computed in Wait, on the calling thread. A thread for each
  // order, and more while there are pieces of the harmonics to share: a harmonic under way keeps
  // at most kPiecesAhead threads busy (its own and a helper for each piece ahead), so more would
  // only wait.
  const std::int64_t pieces = PieceCount(setup_.m, kPiece);
  const std::int64_t useful =
      1 + count_ * std::clamp<std::int64_t>(pieces, 1, std::int64_t{kPiecesAhead});
  const unsigned workers =
      ThreadsAvailable() ? static_cast<unsigned>(std::min<std::int64_t>(threads, useful)) : 0;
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
    if (next_ > count_) {
      // Every harmonic has a thread: help those under way until all are done.
      if (Help(lock)) continue;
      const bool any_under_way = std::any_of(under_way_.begin(), under_way_.end(),
                                             [](const Progress* p) { return p != nullptr; });
      if (!any_under_way) return;
      pieces_.wait(lock);
      continue;
    }
    const int k = next_++;
    lock.unlock();
    HarmonicPair pair;
    try {
      pair = k == 0 ? HarmonicPair{fourier::ConstantTerm(setup_, stop), Real{}}
                    : ComputeHarmonic(static_cast<std::int16_t>(k), stop);
    } catch (...) {
      // Out of memory on this thread: the caller's Wait raises it, as the calling thread would.
      lock.lock();
      if (!failure_) failure_ = std::current_exception();
      finished_.notify_all();
      return;
    }
    lock.lock();
    if (stop.stop_requested()) return;  // left unfinished: nobody waits for it any more
    pairs_[k] = pair;
    done_[k] = true;
    finished_.notify_all();
  }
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

HarmonicPair ParallelHarmonics::Wait(std::int16_t k) {
  if (threads_.empty()) {
    for (int j = next_; j <= k; j = ++next_) {
      if (j > 0) WorkBreak();
      pairs_[j] = j == 0 ? HarmonicPair{fourier::ConstantTerm(setup_, {}, &WorkBreak), Real{}}
                         : Harmonics(setup_, static_cast<std::int16_t>(j), {}, &WorkBreak);
      done_[j] = true;
    }
    return pairs_[k];
  }
  std::unique_lock<std::mutex> lock(mutex_);
  WaitWatched(lock, finished_, [&] { return done_[k] || failure_; });
  if (!done_[k]) std::rethrow_exception(failure_);
  return pairs_[k];
}

}  // namespace fourier
