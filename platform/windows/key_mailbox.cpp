// The mailbox of keys between two threads.
#include "platform/windows/key_mailbox.hpp"

namespace fourier {

// Auto-reset and initially unsignalled: one wait consumes the signal, and several posts before it
// leave just one, so a woken reader has to call Take until it gives nothing.
KeyMailbox::KeyMailbox() : posted_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

KeyMailbox::~KeyMailbox() {
  if (posted_ != nullptr) CloseHandle(posted_);
}

void KeyMailbox::Post(Key key) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    keys_.push_back(key);
  }
  SetEvent(posted_);
}

void KeyMailbox::Close() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Keys already queued stay, and Take still hands them out after this.
    open_ = false;
  }
  SetEvent(posted_);
}

std::optional<Key> KeyMailbox::Take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyMailbox::open() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

}  // namespace fourier
