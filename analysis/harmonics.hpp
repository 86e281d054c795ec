// The coefficients of the harmonics computed on all cores, handed out in order as they are done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/series.hpp"

namespace fourier {

class ParallelHarmonics {
 public:
  // Starts computing a_k and b_k for k = 1 ... n (at most kMaxOrder), the lowest orders first.
  // The setup's grid must stay as it is while they are computed.
  ParallelHarmonics(const SeriesSetup& setup, std::int16_t n);
  // Stops what is not done yet and waits for the threads.
  ~ParallelHarmonics();
  ParallelHarmonics(const ParallelHarmonics&) = delete;
  ParallelHarmonics& operator=(const ParallelHarmonics&) = delete;

  // The pair of harmonic k, waiting until it is done (computing it, and those below it, where
  // there are no threads).
  HarmonicPair Wait(std::int16_t k);

 private:
  void Work();

  const SeriesSetup& setup_;
  int count_;
  std::vector<HarmonicPair> pairs_;
  std::vector<bool> done_;
  std::atomic<int> next_{1};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
};

}  // namespace fourier
