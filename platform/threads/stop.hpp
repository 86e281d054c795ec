// A request to stop long work, made on one thread and looked at on others. (std::stop_token
// would do, but not every C++ library the program is built with has it: the web build's lacks
// it.)
#pragma once

#include <atomic>

namespace fourier {

class StopToken {
 public:
  StopToken() = default;  // one that is never asked to stop
  explicit StopToken(const std::atomic<bool>& requested) : requested_(&requested) {}

  bool stop_requested() const {
    return requested_ != nullptr && requested_->load(std::memory_order_relaxed);
  }

 private:
  const std::atomic<bool>* requested_ = nullptr;
};

}  // namespace fourier
