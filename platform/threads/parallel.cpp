// Threads for ParallelFor, the watch of a waiting thread, and the work breaks of a front end
// without threads.
#include "platform/threads/parallel.hpp"

#ifndef FOURIER_NO_THREADS
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace fourier {
namespace {

// How often a waiting thread looks around: well within the 0.2 s a Ctrl-Break may take.
constexpr std::chrono::milliseconds kWatchInterval{40};

thread_local std::function<void()> t_watcher;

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
  if (t_watcher) t_watcher();
}

std::size_t SliceCount(std::size_t count, std::size_t min_slice) {
  if (count == 0) return 0;
  const std::size_t fitting = count / std::max<std::size_t>(1, min_slice);
  return std::clamp<std::size_t>(fitting, 1, WorkerCount());
}

void StoppingThreads::StopAndJoin() {
  stop_requested_ = true;
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

WaitWatch::WaitWatch(std::function<void()> watcher)
    : previous_(std::exchange(t_watcher, std::move(watcher))) {}

WaitWatch::~WaitWatch() {
  t_watcher = std::move(previous_);
}

bool WaitIsWatched() {
  return static_cast<bool>(t_watcher);
}

void WaitWatched(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 const std::function<bool()>& done) {
  if (!t_watcher) return changed.wait(lock, done);
  while (!changed.wait_for(lock, kWatchInterval, done)) {
    lock.unlock();
    t_watcher();  // when it throws, the lock is already released
    lock.lock();
  }
}

#ifdef FOURIER_NO_THREADS
// One slice, in pieces with a work break between them: the pieces of a slice are consecutive,
// so the results are those of one slice.
void ParallelFor(std::size_t count, std::size_t min_slice, const SliceWork& work) {
  const std::size_t piece = std::max<std::size_t>(1, min_slice);
  for (std::size_t begin = 0; begin < count; begin += piece) {
    if (begin > 0) WorkBreak();
    work(begin, std::min(count, begin + piece), 0, {});
  }
}
#else
void ParallelFor(std::size_t count, std::size_t min_slice, const SliceWork& work) {
  const std::size_t slices = SliceCount(count, min_slice);
  if (slices == 0) return;
  const std::size_t size = (count + slices - 1) / slices;
  // A watched wait keeps the calling thread free to look around, even for one slice.
  if (slices == 1 && !WaitIsWatched()) return work(0, count, 0, {});
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = (count + size - 1) / size;  // the threads still at work
  // Every slice on a thread of its own: a new thread starts on an idle core, while the calling
  // thread, had it taken a slice, could keep a lone new thread waiting on its own core. Leaving
  // early (the watcher threw), the threads are asked to stop and joined before the rest goes.
  StoppingThreads threads;
  for (std::size_t slice = 0; slice * size < count; ++slice) {
    threads.Start([&, slice](StopToken stop) {
      work(slice * size, std::min(count, (slice + 1) * size), slice, stop);
      const std::lock_guard<std::mutex> lock(mutex);
      --running;
      finished.notify_all();
    });
  }
  std::unique_lock<std::mutex> lock(mutex);
  WaitWatched(lock, finished, [&] { return running == 0; });
}
#endif

}  // namespace fourier
