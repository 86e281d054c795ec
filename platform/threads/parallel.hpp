// Work split over the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

namespace fourier {

// How many threads the work may use: the machine's cores (at least one).
unsigned WorkerCount();

// How many slices ParallelFor cuts [0, count) into.
std::size_t SliceCount(std::size_t count, std::size_t min_slice);

// Calls work(begin, end, slice) on the SliceCount consecutive slices of [0, count), each at
// least `min_slice` long (but for a shorter count), one thread each, and returns when all are
// done. Without threads there is one slice, handed over in consecutive pieces of `min_slice`
// with a work break (below) between them.
void ParallelFor(std::size_t count, std::size_t min_slice,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

// Whether the build can start threads (a web page without cross-origin isolation cannot).
bool ThreadsAvailable();

// A front end that runs the work on its only thread (a web page) lets its own events through
// between pieces of long work: the hook, when set, is called at every work break. The pieces
// are cut where the results do not depend on it.
void SetWorkBreakHook(void (*hook)());
void WorkBreak();

}  // namespace fourier
