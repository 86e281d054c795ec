// The cores a process may run on, as Windows tells it.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "platform/threads/parallel.hpp"

namespace fourier {

// The processors of the process's affinity mask (fewer than the machine's when it was started
// with "start /affinity"); the machine's count where the mask cannot be had.
unsigned WorkerCount() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) &&
      process_mask != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process_mask)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace fourier
