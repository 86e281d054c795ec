// Threads for ParallelFor.
#include "platform/threads/parallel.hpp"

#ifndef FOURIER_NO_THREADS
#include <sched.h>  // sched_getaffinity
#endif

#include <algorithm>  // std::clamp, std::max, std::min
#include <thread>     // std::thread, std::jthread
#include <vector>

namespace fourier {
namespace {

void (*g_work_break_hook)() = nullptr;

}  // namespace

#ifdef FOURIER_NO_THREADS
bool ThreadsAvailable() {
  return false;
}
unsigned WorkerCount() {
  return 1;
}
#else
bool ThreadsAvailable() {
  return true;
}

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
#endif

void SetWorkBreakHook(void (*hook)()) {
  g_work_break_hook = hook;
}

void WorkBreak() {
  if (g_work_break_hook != nullptr) g_work_break_hook();
}

std::size_t SliceCount(std::size_t count, std::size_t min_slice) {
  if (count == 0) return 0;
  const std::size_t fitting = count / std::max<std::size_t>(1, min_slice);
  return std::clamp<std::size_t>(fitting, 1, WorkerCount());
}

#ifdef FOURIER_NO_THREADS
// One slice, in pieces with a work break between them: the pieces of a slice are consecutive,
// so the results are those of one slice.
void ParallelFor(std::size_t count, std::size_t min_slice,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  const std::size_t piece = std::max<std::size_t>(1, min_slice);
  for (std::size_t begin = 0; begin < count; begin += piece) {
    if (begin > 0) WorkBreak();
    work(begin, std::min(count, begin + piece), 0);
  }
}
#else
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
#endif

}  // namespace fourier
