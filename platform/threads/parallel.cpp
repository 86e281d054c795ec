// Threads for ParallelFor.
#include "platform/threads/parallel.hpp"

#include <sched.h>  // sched_getaffinity

#include <algorithm>  // std::clamp, std::max, std::min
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

std::size_t SliceCount(std::size_t count, std::size_t min_slice) {
  if (count == 0) return 0;
  const std::size_t fitting = count / std::max<std::size_t>(1, min_slice);
  return std::clamp<std::size_t>(fitting, 1, WorkerCount());
}

void ParallelFor(std::size_t count, std::size_t min_slice,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  const std::size_t slices = SliceCount(count, min_slice);
  if (slices == 0) return;
  const std::size_t size = (count + slices - 1) / slices;
  if (slices == 1) return work(0, count, 0);
  // Every slice on a thread of its own: a new thread starts on an idle core, while the calling
  // thread, had it taken a slice, could keep a lone new thread waiting on its own core.
  std::vector<std::jthread> threads;
  for (std::size_t slice = 0; slice * size < count; ++slice) {
    threads.emplace_back([&work, slice, size, count] {
      work(slice * size, std::min(count, (slice + 1) * size), slice);
    });
  }
}

}  // namespace fourier
