// Threads for ParallelFor.
#include "platform/parallel.hpp"

#include <algorithm>  // std::max, std::min
#include <thread>     // std::thread, std::jthread
#include <vector>

namespace fourier {

unsigned WorkerCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void ParallelFor(std::size_t count, std::size_t min_slice,
                 const std::function<void(std::size_t, std::size_t)>& work) {
  if (count == 0) return;
  const std::size_t slices =
      std::min<std::size_t>(WorkerCount(), std::max<std::size_t>(1, count / std::max<std::size_t>(1, min_slice)));
  const std::size_t size = (count + slices - 1) / slices;
  std::vector<std::jthread> threads;
  for (std::size_t begin = size; begin < count; begin += size) {
    threads.emplace_back([&work, begin, end = std::min(count, begin + size)] { work(begin, end); });
  }
  work(0, std::min(count, size));  // the first slice on this thread
}

}  // namespace fourier
