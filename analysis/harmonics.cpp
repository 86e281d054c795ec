// Worker threads for the constant term and the harmonics.
#include "analysis/harmonics.hpp"

#include <algorithm>  // std::clamp, std::min

#include "platform/threads/parallel.hpp"

namespace fourier {

ParallelHarmonics::ParallelHarmonics(const SeriesSetup& setup, std::int16_t n)
    : setup_(setup),
      count_(std::clamp<int>(n, 0, kMaxOrder)),
      pairs_(count_ + 1),
      done_(count_ + 1, false) {
  // Without threads the pairs are computed in Wait, on the calling thread.
  const unsigned workers = ThreadsAvailable() ? std::min<unsigned>(WorkerCount(), count_ + 1) : 0;
  for (unsigned i = 0; i < workers; ++i) {
    threads_.Start([this](StopToken stop) { Work(stop); });
  }
}

ParallelHarmonics::~ParallelHarmonics() {
  threads_.StopAndJoin();
}

void ParallelHarmonics::Work(StopToken stop) {
  for (;;) {
    int k = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (next_ > count_ || stop.stop_requested()) return;
      k = next_++;
    }
    const HarmonicPair pair = k == 0 ? HarmonicPair{fourier::ConstantTerm(setup_, stop), Real{}}
                                     : Harmonics(setup_, static_cast<std::int16_t>(k), stop);
    if (stop.stop_requested()) return;  // left unfinished: nobody waits for it any more
    const std::lock_guard<std::mutex> lock(mutex_);
    pairs_[k] = pair;
    done_[k] = true;
    finished_.notify_all();
  }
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
  WaitWatched(lock, finished_, [&] { return static_cast<bool>(done_[k]); });
  return pairs_[k];
}

}  // namespace fourier
