// Where keys come from: standard input (a terminal, a pipe or a file), decoded into keys.
#pragma once

#include <optional>

#include "platform/keys.hpp"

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

// Keys from a file descriptor. On a terminal an escape that no other byte follows within a
// short pause is a lone Esc; elsewhere the next byte (or the end) decides. Keys that arrive
// before they are asked for are kept, up to a bound, in the order they came.
class FdKeySource : public KeySource {
 public:
  FdKeySource(int fd, bool is_terminal, const Codeset& codeset);

  std::optional<Key> Read() override;
  std::optional<Key> ReadIfReady() override;

 private:
  enum class Wait { kNo, kYes };
  // Reads what is there (waiting for it when asked); false when a signal interrupted the wait.
  bool Fill(Wait wait);
  bool ByteArrivesSoon();

  int fd_;
  bool is_terminal_;
  bool ended_ = false;
  KeyDecoder decoder_;
};

}  // namespace fourier
