// Threads for ParallelFor.
#include "platform/parallel.hpp"

#include <sched.h>  // sched_getaffinity

#include <algorithm>  // std::max, std::min
#include <thread>     // std::thread, std::jthread
#include <vector>

namespace fourier {

// The cores this process may run on (fewer than the machine's under taskset or a container's
// CPU set).
unsigned WorkerCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return std::max(1, CPU_COUNT(&allowed));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(std::size_t count, std::size_t min_slice,
                 const std::function<void(std::size_t, std::size_t)>& work) {
  if (count == 0) return;
  const std::size_t slices = std::min<std::size_t>(
      WorkerCount(), std::max<std::size_t>(1, count / std::max<std::size_t>(1, min_slice)));
  const std::size_t size = (count + slices - 1) / slices;
  std::vector<std::jthread> threads;
  for (std::size_t begin = size; begin < count; begin += size) {
    threads.emplace_back([&work, begin, end = std::min(count, begin + size)] { work(begin, end); });
  }
  work(0, std::min(count, size));  // the first slice on this thread
}

}  // namespace fourier
