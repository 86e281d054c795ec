// Worker threads for the harmonics.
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
  const unsigned workers = ThreadsAvailable() ? std::min<unsigned>(WorkerCount(), count_) : 0;
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

ParallelHarmonics::~ParallelHarmonics() {
  stop_ = true;
  for (std::thread& thread : threads_) thread.join();
}

void ParallelHarmonics::Work() {
  for (int k = next_++; k <= count_ && !stop_; k = next_++) {
    const HarmonicPair pair = Harmonics(setup_, static_cast<std::int16_t>(k));
    const std::lock_guard<std::mutex> lock(mutex_);
    pairs_[k] = pair;
    done_[k] = true;
    finished_.notify_all();
  }
}

HarmonicPair ParallelHarmonics::Wait(std::int16_t k) {
  if (threads_.empty()) {
    for (int j = next_; j <= k; j = ++next_) {
      if (j > 1) WorkBreak();
      pairs_[j] = Harmonics(setup_, static_cast<std::int16_t>(j), &WorkBreak);
      done_[j] = true;
    }
    return pairs_[k];
  }
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return done_[k]; });
  return pairs_[k];
}

}  // namespace fourier
