// Threads for ParallelFor, the watch of a waiting thread, and the work breaks of a front end
// without threads.
#include "platform/threads/parallel.hpp"

#if !defined(FOURIER_NO_THREADS) && defined(__linux__) && !defined(__EMSCRIPTEN__)
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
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
// WorkerCount asks the system which cores the process may use: worker_count.cpp (Linux),
// worker_count_windows.cpp.
#endif

#if !defined(FOURIER_NO_THREADS) && defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

// Of an address space under a limit, the part a thread's stack may not take: the memory of the
// run itself.
constexpr std::uint64_t kSpaceKeptFree = 32u << 20;

// The address space the process has taken, from /proc; 0 where it cannot be read.
std::uint64_t AddressSpaceInUse() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  return read ? pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The stack a new thread gets.
std::uint64_t ThreadStackSize() {
  pthread_attr_t defaults;
  std::size_t size = 8u << 20;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &size);
    pthread_attr_destroy(&defaults);
  }
  return size;
}

}  // namespace

bool RoomForAnotherThread() {
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return true;
#ifdef __GLIBC__
  // The C library would reserve 64 MB of address space for a heap of each new thread's own (and
  // go without where it cannot): under a limit that reservation is room the run needs, so every
  // thread allocates from the one heap.
  mallopt(M_ARENA_MAX, 1);
#endif
  return AddressSpaceInUse() + ThreadStackSize() + kSpaceKeptFree <= space.rlim_cur;
}
#else
bool RoomForAnotherThread() {
  return true;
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
namespace {

// The slices of a ParallelFor, taken in turn by the threads that run them.
class SliceQueue {
 public:
  SliceQueue(std::size_t count, std::size_t size)
      : count_(count), size_(size), total_((count + size - 1) / size) {}

  std::size_t total() const { return total_; }

  // Runs slices until none is left, a stop is requested or a slice fails.
  void RunAll(const SliceWork& work, StopToken stop) {
    for (std::size_t slice; !stop.stop_requested() && Take(slice);) {
      try {
        work(slice * size_, std::min(count_, (slice + 1) * size_), slice, stop);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      ++done_;
      finished_.notify_all();
    }
  }

  // Waits, watched, until every slice is done or one has failed; a failure goes on from here.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitWatched(lock, finished_, [&] { return done_ == total_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }

  // Every slice on this thread, in consecutive pieces of `piece` with a work break between them.
  void RunHere(const SliceWork& work, std::size_t piece) const {
    for (std::size_t slice = 0; slice < total_; ++slice) {
      const std::size_t end = std::min(count_, (slice + 1) * size_);
      for (std::size_t begin = slice * size_; begin < end; begin += piece) {
        if (begin > 0) WorkBreak();
        work(begin, std::min(end, begin + piece), slice, {});
      }
    }
  }

 private:
  bool Take(std::size_t& slice) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (next_ == total_ || failure_) return false;
    slice = next_++;
    return true;
  }

  const std::size_t count_, size_, total_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::size_t next_ = 0;  // under mutex_, as the two below
  std::size_t done_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

void ParallelFor(std::size_t count, std::size_t min_slice, const SliceWork& work) {
  const std::size_t slices = SliceCount(count, min_slice);
  if (slices == 0) return;
  const std::size_t size = (count + slices - 1) / slices;
  // A watched wait keeps the calling thread free to look around, even for one slice.
  if (slices == 1 && !WaitIsWatched()) return work(0, count, 0, {});
  SliceQueue queue(count, size);
  // Every slice on a thread of its own: a new thread starts on an idle core, while the calling
  // thread, had it taken a slice, could keep a lone new thread waiting on its own core. Leaving
  // early (the watcher threw), the threads are asked to stop and joined before the rest goes.
  StoppingThreads threads;
  for (std::size_t started = 0; started < queue.total(); ++started) {
    if (!threads.Start([&](StopToken stop) { queue.RunAll(work, stop); })) break;
  }
  if (threads.empty()) return queue.RunHere(work, std::max<std::size_t>(1, min_slice));
  queue.Wait();
}
#endif

}  // namespace fourier
