// The cores a process may run on, as Linux tells it.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "platform/threads/parallel.hpp"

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

}  // namespace fourier
