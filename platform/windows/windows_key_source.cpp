// Keys from the console's input events or from a pipe's bytes (read on a thread of their own),
// waited for together with a window's keys and Ctrl-Break.
#include "platform/windows/windows_key_source.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fourier {
namespace {

constexpr std::size_t kReadAheadKeys = 4096;   // keys kept before they are asked for
constexpr std::size_t kReadAheadBytes = 4096;  // bytes the reader keeps before they are taken
constexpr DWORD kLookAroundMs = 200;           // how long a wait goes without a look around
constexpr DWORD kPipeLookMs = 10;              // how often a pipe is looked at while waiting

}  // namespace

struct StreamReader::Shared {
  explicit Shared(HANDLE handle)
      : input(handle), arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Shared() {
    if (input != nullptr) CloseHandle(input);
    if (arrived != nullptr) CloseHandle(arrived);
  }
  // Whether the bytes kept leave room for a read.
  bool Room() const { return bytes.size() < kReadAheadBytes; }
  // A read's bytes, or the end (none, or a failed read: the writer has gone, the file is read).
  void Arrived(const char* read, DWORD count) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (count > 0) {
        bytes.append(read, count);
      } else {
        ended = true;
      }
    }
    SetEvent(arrived);
  }
  // The reader's thread: reads while there is room, up to the end.
  void ReadToTheEnd() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] { return Room(); });
      }
      char read[256];
      DWORD count = 0;
      if (!ReadFile(input, read, sizeof read, &count, nullptr)) count = 0;
      Arrived(read, count);
      if (count == 0) return;
    }
  }

  const HANDLE input;  // the reader's own handle to it
  const HANDLE arrived;
  std::mutex mutex;
  std::condition_variable room;  // bytes taken
  std::string bytes;
  bool ended = false;
};

namespace {

// Whether a pipe tells how many bytes it holds (its end too, once the writer has gone). Wine's
// pipes from Unix tell nothing.
bool TellsItsCount(HANDLE pipe) {
  DWORD available = 0;
  return PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) ||
         GetLastError() == ERROR_BROKEN_PIPE;
}

// The reader's own handle, which stays valid whatever the owner of `input` does with it.
HANDLE OwnHandle(HANDLE input) {
  HANDLE own = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, input, process, &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return own;
}

}  // namespace

StreamReader::StreamReader(HANDLE input) : shared_(std::make_shared<Shared>(OwnHandle(input))) {
  if (shared_->input == nullptr) {
    shared_->Arrived(nullptr, 0);  // nothing to read from: its end
    return;
  }
  try {
    std::thread([shared = shared_] { shared->ReadToTheEnd(); }).detach();
  } catch (const std::system_error&) {
    shared_->Arrived(nullptr, 0);  // no thread to read it with: as if it had ended
  }
}

std::string StreamReader::Take(bool& ended) {
  std::string taken;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    taken.swap(shared_->bytes);
    ended = shared_->ended;
  }
  shared_->room.notify_one();
  return taken;
}

HANDLE StreamReader::arrived() const {
  return shared_->arrived;
}

WindowsKeySource::WindowsKeySource(HANDLE input, StreamKind kind, HANDLE break_event,
                                   const Codeset& codeset)
    : input_(input),
      kind_(kind),
      break_event_(break_event),
      ended_(kind == StreamKind::kNone),
      bytes_(codeset, KeyDecoder::Bytes::kUtf8),
      utf16_keys_(codeset) {
  if (kind != StreamKind::kPipe && kind != StreamKind::kFile) return;
  // A file's bytes and those of a pipe that tells their count are read as they are there; any
  // other input's on a thread of its own.
  switch (GetFileType(input)) {
    case FILE_TYPE_DISK:
      kind_ = StreamKind::kFile;
      return;
    case FILE_TYPE_PIPE:
      if (TellsItsCount(input)) {
        kind_ = StreamKind::kPipe;
        return;
      }
      break;
    default:
      break;  // a device, or what Windows does not know
  }
  reader_ = std::make_unique<StreamReader>(input);
}

std::optional<Key> WindowsKeySource::TakeDecoded() {
  if (!keys_.empty()) {
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  return bytes_.Take();
}

std::optional<Key> WindowsKeySource::Read() {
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

std::optional<Key> WindowsKeySource::ReadIfReady() {
  if (window_ != nullptr) {
    if (const std::optional<Key> key = window_->Take()) return key;
  }
  if (keys_.size() + bytes_.size() < kReadAheadKeys) Fill();
  return TakeDecoded();
}

// Whether standard input has something to read now (its end included).
bool WindowsKeySource::InputReady() {
  if (ended_) return false;
  switch (kind_) {
    case StreamKind::kTerminal:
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

HANDLE WindowsKeySource::WaitableInput() const {
  if (ended_) return nullptr;
  if (reader_ != nullptr) return reader_->arrived();
  return kind_ == StreamKind::kTerminal ? input_ : nullptr;
}

WindowsKeySource::Waited WindowsKeySource::Wait() {
  std::vector<HANDLE> handles = {break_event_};
  if (window_ != nullptr) handles.push_back(window_->posted());
  // A console's input and the reader's news are handles to wait on; a pipe that tells its count
  // is looked at every few milliseconds.
  const HANDLE waitable = WaitableInput();
  if (waitable != nullptr) handles.push_back(waitable);
  const bool polled = waitable == nullptr && !ended_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookAroundMs);
  for (;;) {
    if (polled && InputReady()) return Waited::kInput;
    const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                               FALSE, polled ? kPipeLookMs : kLookAroundMs);
    if (waitable != nullptr && woken == WAIT_OBJECT_0 + handles.size() - 1) return Waited::kInput;
    if (window_ != nullptr && woken == WAIT_OBJECT_0 + 1) return Waited::kWindow;
    if (woken != WAIT_TIMEOUT) return Waited::kOther;  // a Ctrl-Break
    if (!polled || std::chrono::steady_clock::now() >= deadline) return Waited::kOther;
  }
}

void WindowsKeySource::Fill() {
  if (reader_ != nullptr) {
    FillFromReader();
  } else if (!InputReady()) {
    return;
  } else if (kind_ == StreamKind::kTerminal) {
    FillFromTerminal();
  } else {
    FillFromBytes();
  }
}

void WindowsKeySource::FillFromTerminal() {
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
      utf16_keys_.FeedKeyEvent(records[i].Event.KeyEvent, keys_);
    }
  }
}

void WindowsKeySource::FillFromBytes() {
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

void WindowsKeySource::FillFromReader() {
  if (ended_) return;
  bool ended = false;
  for (const char byte : reader_->Take(ended)) bytes_.Feed(static_cast<unsigned char>(byte));
  if (ended) {
    ended_ = true;
    bytes_.Flush();
  }
}

}  // namespace fourier
