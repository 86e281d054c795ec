// Work split over the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

namespace fourier {

// How many threads the work may use: the machine's cores (at least one).
unsigned WorkerCount();

// Calls work(begin, end) on consecutive slices of [0, count), each at least `min_slice` long,
// on up to WorkerCount() threads, and returns when all are done.
void ParallelFor(std::size_t count, std::size_t min_slice,
                 const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace fourier
