// The constant term and the coefficients of the harmonics computed on all cores, handed out in
// order as they are done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "analysis/series.hpp"
#include "platform/threads/parallel.hpp"

namespace fourier {

class ParallelHarmonics {
 public:
  // Starts computing the constant term, then a_k and b_k for k = 1 ... n (at most kMaxOrder),
  // the lowest orders first. The setup's grid must stay as it is while they are computed.
  ParallelHarmonics(const SeriesSetup& setup, std::int16_t n);
  // Stops what is not done yet and waits for the threads.
  ~ParallelHarmonics();
  ParallelHarmonics(const ParallelHarmonics&) = delete;
  ParallelHarmonics& operator=(const ParallelHarmonics&) = delete;

  // The constant term a_0, waiting until it is done (computing it where there are no threads).
  Real ConstantTerm();
  // The pair of harmonic k (1 ... n), waiting until it is done (computing it, and those below
  // it, where there are no threads).
  HarmonicPair Wait(std::int16_t k);

 private:
  void Work(StopToken stop);

  const SeriesSetup& setup_;
  int count_;
  std::vector<HarmonicPair> pairs_;  // pairs_[0].a is the constant term
  std::vector<bool> done_;
  int next_ = 0;  // the next order to compute, under mutex_
  std::mutex mutex_;
  std::condition_variable finished_;
  StoppingThreads threads_;  // last: they go first
};

}  // namespace fourier
