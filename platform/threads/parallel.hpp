// Work split over the machine's cores, and the look-around of a thread that waits for it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/threads/stop.hpp"

namespace fourier {

// How many threads the work may use: the machine's cores (at least one).
unsigned WorkerCount();

// How many slices ParallelFor cuts [0, count) into.
std::size_t SliceCount(std::size_t count, std::size_t min_slice);

// Whether the address space has room for one more thread's stack and still a good part of it
// free for the rest of the run: always, but under a limit on it (ulimit -v), where each stack
// takes its share and a thread started regardless could leave the run without memory.
bool RoomForAnotherThread();

// Threads started with a stop token each; when this goes, however it goes (an exception
// included), they are asked to stop and joined.
class StoppingThreads {
 public:
  StoppingThreads() = default;
  ~StoppingThreads() { StopAndJoin(); }
  StoppingThreads(const StoppingThreads&) = delete;
  StoppingThreads& operator=(const StoppingThreads&) = delete;

  // Starts work(stop) on a thread of its own; false, with nothing started, when the system gives
  // no more threads (a limit on processes, no room for a thread's stack).
  template <typename Work>
  bool Start(Work work) {
    if (!RoomForAnotherThread()) return false;
    try {
      threads_.emplace_back(std::move(work), StopToken(stop_requested_));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  bool empty() const { return threads_.empty(); }
  void StopAndJoin();

 private:
  std::atomic<bool> stop_requested_{false};
  std::vector<std::thread> threads_;
};

// While it lives, the thread that made it calls `watcher` every few tens of milliseconds while
// it waits for workers (the program looks for Ctrl-Break there). The watcher may throw: the
// workers are then asked to stop, they are waited for, and the exception goes on.
class WaitWatch {
 public:
  explicit WaitWatch(std::function<void()> watcher);
  ~WaitWatch();
  WaitWatch(const WaitWatch&) = delete;
  WaitWatch& operator=(const WaitWatch&) = delete;

 private:
  std::function<void()> previous_;
};

// Whether a WaitWatch of this thread is watching.
bool WaitIsWatched();

// Waits under `lock` until done() holds, woken by `changed`; meanwhile calls this thread's
// watcher now and then, with the lock released.
void WaitWatched(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 const std::function<bool()>& done);

// Calls work(begin, end, slice, stop) on the SliceCount consecutive slices of [0, count), each
// at least `min_slice` long (but for a shorter count), one thread each, and returns when all are
// done. The work returns early once `stop` is requested: when the watcher of the waiting
// thread throws. An exception of the work goes on from here. Without threads there is one slice,
// handed over in consecutive pieces of `min_slice` with a work break (below) between them. Where
// the system gives fewer threads than slices, those it gives take the slices in turn; where it
// gives none, the calling thread takes them, each in such pieces. A slice is the same work
// wherever it runs, so the results are those of one thread a slice.
using SliceWork = std::function<void(std::size_t, std::size_t, std::size_t, StopToken)>;
void ParallelFor(std::size_t count, std::size_t min_slice, const SliceWork& work);

// Whether the build can start threads (a web page without cross-origin isolation cannot).
bool ThreadsAvailable();

// A front end that runs the work on its only thread (a web page) lets its own events through
// between pieces of long work: the hook, when set, is called at every work break, and so is
// the watcher of a WaitWatch, as a waiting thread would call it. The pieces are cut where the
// results do not depend on it.
void SetWorkBreakHook(void (*hook)());
void WorkBreak();

}  // namespace fourier
