// Where the console's keys come from: a terminal, a pipe, a window, or a test's byte string.
#pragma once

#include <optional>

#include "platform/text_console/keys.hpp"

namespace fourier {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, waiting for it; Key::End() once the input has ended (and ever after).
  // Returns nullopt when a signal interrupted the wait, so that the caller can look at it.
  virtual std::optional<Key> Read() = 0;
  // The next key if one has arrived already; never waits.
  virtual std::optional<Key> ReadIfReady() = 0;
};

}  // namespace fourier
