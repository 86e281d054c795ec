// Reading a whole file of bounded size, whichever system call reads its pieces.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

namespace fourier::detail {

// Reads pieces with read_some(buffer, room) — the count read, 0 at the end, below 0 with errno
// set — until the end; none, with the reason, on a failure or when more than max_size bytes
// come. One byte more than allowed is asked for, which tells a file too large whatever size it
// claims (or grows to). A read interrupted by a signal is asked for again.
template <typename ReadSome>
std::optional<std::string> ReadAtMost(std::size_t max_size, std::string& reason,
                                      ReadSome read_some) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t room = std::min(sizeof buffer, max_size + 1 - bytes.size());
    const long got = read_some(buffer, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::strerror(errno);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > max_size) {
      reason = "it is larger than " + std::to_string(max_size) + " bytes";
      return std::nullopt;
    }
    if (got == 0) return bytes;
  }
}

}  // namespace fourier::detail
