// Keys handed from the thread of a window to the console's: posted there, taken here.
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <optional>

#include "platform/text_console/keys.hpp"

namespace fourier {

class KeyMailbox {
 public:
  KeyMailbox();
  ~KeyMailbox();
  KeyMailbox(const KeyMailbox&) = delete;
  KeyMailbox& operator=(const KeyMailbox&) = delete;

  // From any thread: a key, or the news that no more will come (the window is gone).
  void Post(Key key);
  void Close();

  // The first key posted and not yet taken.
  std::optional<Key> Take();
  // Whether keys may still come.
  bool open() const;
  // Signalled when a key is posted or the mailbox closed, for a wait on it with other handles.
  HANDLE posted() const { return posted_; }

 private:
  mutable std::mutex mutex_;
  std::deque<Key> keys_;
  bool open_ = true;
  HANDLE posted_;
};

}  // namespace fourier
