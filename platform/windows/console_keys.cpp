// Keys from the console's input events or from a pipe's bytes, waited for together with a
// window's keys and Ctrl-Break.
#include "platform/windows/console_keys.hpp"

#include <chrono>
#include <vector>

namespace fourier {
namespace {

constexpr std::size_t kReadAheadKeys = 4096;  // keys kept before they are asked for
constexpr DWORD kLookAroundMs = 200;          // how long a wait goes without a look around
constexpr DWORD kPipeLookMs = 10;             // how often a pipe is looked at while waiting

}  // namespace

ConsoleKeySource::ConsoleKeySource(HANDLE input, StreamKind kind, HANDLE break_event,
                                   const Codeset& codeset)
    : input_(input),
      kind_(kind),
      break_event_(break_event),
      ended_(kind == StreamKind::kNone),
      bytes_(codeset, KeyDecoder::Bytes::kUtf8),
      console_keys_(codeset) {}

std::optional<Key> ConsoleKeySource::TakeDecoded() {
  if (!keys_.empty()) {
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  return bytes_.Take();
}

std::optional<Key> ConsoleKeySource::Read() {
  for (;;) {
    if (window_ != nullptr) {
      if (const std::optional<Key> key = window_->Take()) return key;
    }
    if (const std::optional<Key> key = TakeDecoded()) return key;
    if (ended_ && (window_ == nullptr || !window_->open())) return Key::End();
    switch (Wait()) {
      case Waited::kInput:
        Fill();
        break;
      case Waited::kWindow:
        break;  // its keys are taken above
      case Waited::kOther:
        return std::nullopt;  // the caller looks around
    }
  }
}

std::optional<Key> ConsoleKeySource::ReadIfReady() {
  if (window_ != nullptr) {
    if (const std::optional<Key> key = window_->Take()) return key;
  }
  if (keys_.size() + bytes_.size() < kReadAheadKeys) Fill();
  return TakeDecoded();
}

// Whether standard input has something to read now (its end included).
bool ConsoleKeySource::InputReady() {
  if (ended_) return false;
  switch (kind_) {
    case StreamKind::kConsole:
      return WaitForSingleObject(input_, 0) == WAIT_OBJECT_0;
    case StreamKind::kPipe: {
      DWORD available = 0;
      // A pipe whose writer has gone fails here: its end is there to be read.
      return !PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) || available > 0;
    }
    default:
      return true;  // a file never keeps a reader waiting
  }
}

ConsoleKeySource::Waited ConsoleKeySource::Wait() {
  std::vector<HANDLE> handles = {break_event_};
  if (window_ != nullptr) handles.push_back(window_->posted());
  // A console's input is a handle to wait on; a pipe's is looked at every few milliseconds.
  const bool console = kind_ == StreamKind::kConsole && !ended_;
  if (console) handles.push_back(input_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookAroundMs);
  for (;;) {
    if (!console && InputReady()) return Waited::kInput;
    const DWORD timeout = console || ended_ ? kLookAroundMs : kPipeLookMs;
    const DWORD woken =
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
    if (console && woken == WAIT_OBJECT_0 + handles.size() - 1) return Waited::kInput;
    if (window_ != nullptr && woken == WAIT_OBJECT_0 + 1) return Waited::kWindow;
    if (woken != WAIT_TIMEOUT) return Waited::kOther;  // a Ctrl-Break
    if (console || ended_ || std::chrono::steady_clock::now() >= deadline) return Waited::kOther;
  }
}

void ConsoleKeySource::Fill() {
  if (!InputReady()) return;
  if (kind_ == StreamKind::kConsole) {
    FillFromConsole();
  } else {
    FillFromBytes();
  }
}

void ConsoleKeySource::FillFromConsole() {
  DWORD pending = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &pending) || pending == 0) return;
  INPUT_RECORD records[64];
  DWORD count = 0;
  const DWORD wanted = pending < 64 ? pending : 64;
  if (!ReadConsoleInputW(input_, records, wanted, &count)) {
    ended_ = true;
    return;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == KEY_EVENT) {
      console_keys_.FeedConsoleKey(records[i].Event.KeyEvent, keys_);
    }
  }
}

void ConsoleKeySource::FillFromBytes() {
  DWORD wanted = 256;
  DWORD available = 0;
  if (kind_ == StreamKind::kPipe &&
      PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
    if (available == 0) return;
    if (available < wanted) wanted = available;
  }
  unsigned char bytes[256];
  DWORD count = 0;
  if (!ReadFile(input_, bytes, wanted, &count, nullptr) || count == 0) {
    ended_ = true;  // the writer has gone, or the file is read to its end
    bytes_.Flush();
    return;
  }
  for (DWORD i = 0; i < count; ++i) bytes_.Feed(bytes[i]);
}

}  // namespace fourier
