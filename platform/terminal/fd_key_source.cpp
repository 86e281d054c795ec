// Keys read from a file descriptor with poll, so that waiting never hides Ctrl-Break or a
// closed output, and text a window typed injected among them.
#include "platform/terminal/fd_key_source.hpp"

#include "platform/text_console/text_output.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace fourier {
namespace {

constexpr int kEscapePauseMs = 50;            // how long a terminal takes to send a whole sequence
constexpr std::size_t kReadAheadKeys = 4096;  // keys kept before they are asked for
constexpr int kPumpIntervalMs = 10;           // how often a joined source is looked at
constexpr int kLookAroundMs = 200;            // how long a wait goes without a look around
// How long after a question its answers are waited for at the end of the run: a terminal across
// a slow link has answered by then, and one that has not will not.
constexpr std::chrono::milliseconds kAnswersAwaited{1000};

bool Readable(int fd, int timeout_ms) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, timeout_ms) > 0;
}

// Waits up to timeout_ms for the descriptor (none: -1) to have bytes; nullopt when a signal
// interrupted the wait.
std::optional<bool> ReadableUnlessSignalled(int fd, int timeout_ms) {
  pollfd watched{fd, POLLIN, 0};
  const int ready = poll(&watched, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return std::nullopt;
  return ready > 0;
}

}  // namespace

FdKeySource::FdKeySource(int fd, bool is_terminal, const Codeset& codeset)
    : fd_(fd),
      is_terminal_(is_terminal),
      decoder_(codeset),
      text_decoder_(codeset, KeyDecoder::Bytes::kUtf8) {}

FdKeySource::~FdKeySource() {
  AwaitAnswersDue();
}

void FdKeySource::InjectText(std::string_view utf8) {
  for (const char c : utf8) text_decoder_.Feed(static_cast<unsigned char>(c));
  text_decoder_.Flush();
  while (const std::optional<Key> key = text_decoder_.Take()) injected_.push_back(*key);
}

std::optional<Key> FdKeySource::TakeInjected() {
  if (pump_ != nullptr) pump_->PumpKeys(*this);
  if (injected_.empty()) return std::nullopt;
  const Key key = injected_.front();
  injected_.pop_front();
  return key;
}

bool FdKeySource::ByteArrivesSoon() const {
  return Readable(fd_, kEscapePauseMs);
}

// Waits until the input has bytes (or ends); false when a signal interrupted the wait, and now
// and then without one, so that a signal that came just before the wait is looked at too. Throws
// OutputClosed when the watched output goes away meanwhile: nobody would see what comes next.
bool FdKeySource::WaitForInput() {
  pollfd watched[2] = {{fd_, POLLIN, 0}, {output_fd_, 0, 0}};
  const nfds_t count = output_fd_ >= 0 ? 2 : 1;
  const int ready = poll(watched, count, kLookAroundMs);
  if (ready < 0) return errno != EINTR;  // anything but a signal: let read() tell what is wrong
  if (count == 2 && (watched[1].revents & (POLLERR | POLLHUP | POLLNVAL))) throw OutputClosed{};
  return watched[0].revents != 0;
}

bool FdKeySource::Fill(Wait wait) {
  if (ended_) return true;
  if (wait == Wait::kYes && !WaitForInput()) return false;
  if (wait == Wait::kNo && !Readable(fd_, 0)) return true;
  if (wait == Wait::kBriefly) {
    const std::optional<bool> readable = ReadableUnlessSignalled(fd_, kPumpIntervalMs);
    if (!readable) return false;
    if (!*readable) return true;
  }
  unsigned char bytes[256];
  const ssize_t count = read(fd_, bytes, sizeof bytes);
  if (count < 0 && errno == EINTR) return false;
  if (count <= 0) {
    ended_ = true;
    splitter_.Release();
    decoder_.Flush();
    return true;
  }
  Take(bytes, static_cast<std::size_t>(count));
  if (is_terminal_) SettleAfterPause();
  return true;
}

void FdKeySource::Take(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!AnswersDue() && !splitter_.holding()) {
      decoder_.Feed(bytes[i]);
      continue;
    }
    const std::size_t answered = splitter_.answers().size();
    splitter_.Feed(bytes[i]);
    // Once the last has come, the keys alone follow.
    if (splitter_.answers().size() != answered && answers_complete_(splitter_.answers())) {
      answers_complete_ = nullptr;
    }
  }
}

void FdKeySource::SettleAfterPause() {
  if (!splitter_.holding() && !decoder_.pending()) return;
  if (ByteArrivesSoon()) return;
  splitter_.Release();
  decoder_.Flush();
}

std::optional<Key> FdKeySource::TakeDecoded() {
  if (kept_.empty()) return decoder_.Take();
  const Key key = kept_.front();
  kept_.pop_front();
  return key;
}

bool FdKeySource::CtrlCTyped() {
  while (InputToWatch() >= 0 && Readable(fd_, 0)) {
    Fill(Wait::kNo);
    while (const std::optional<Key> key = decoder_.Take()) kept_.push_back(*key);
  }
  return std::any_of(kept_.begin(), kept_.end(),
                     [](const Key& key) { return key.Is(keycode::kCtrlC); });
}

int FdKeySource::InputToWatch() const {
  return ended_ || kept_.size() >= kReadAheadKeys ? -1 : fd_;
}

std::optional<Key> FdKeySource::Read() {
  if (pump_ == nullptr) {
    while (!HasDecoded()) {
      if (ended_) return Key::End();
      if (!Fill(Wait::kYes)) return std::nullopt;
    }
    return TakeDecoded();
  }
  for (;;) {  // both sources, in turns
    if (const std::optional<Key> key = TakeInjected()) return key;
    if (HasDecoded()) return TakeDecoded();
    if (ended_) {
      if (!pump_->KeepsInputOpen()) return Key::End();
      // Only the other source can bring keys: sleep briefly.
      if (!ReadableUnlessSignalled(-1, kPumpIntervalMs)) return std::nullopt;
      continue;
    }
    if (!Fill(Wait::kBriefly)) return std::nullopt;
  }
}

std::optional<Key> FdKeySource::ReadIfReady() {
  if (const std::optional<Key> key = TakeInjected()) return key;
  if (kept_.size() + decoder_.size() < kReadAheadKeys) Fill(Wait::kNo);
  return TakeDecoded();
}

bool FdKeySource::IsTerminalOf(int output_fd) const {
  struct stat input {};
  struct stat output {};
  return is_terminal_ && isatty(output_fd) == 1 && fstat(fd_, &input) == 0 &&
         fstat(output_fd, &output) == 0 && input.st_rdev == output.st_rdev;
}

std::string FdKeySource::ReadAnswers(int timeout_ms,
                                     const std::function<bool(std::string_view)>& complete) {
  using Clock = std::chrono::steady_clock;
  asked_at_ = Clock::now();
  const Clock::time_point deadline = asked_at_ + std::chrono::milliseconds(timeout_ms);
  splitter_.ClearAnswers();
  answers_complete_ = complete(splitter_.answers()) ? nullptr : complete;
  while (!ended_ && AnswersDue()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (!Readable(fd_, static_cast<int>(left.count()))) continue;  // a signal, or the time is up
    ReadWithoutWaiting();
  }
  if (ended_) {
    splitter_.Release();
    decoder_.Flush();
  } else {
    SettleAfterPause();
  }
  return splitter_.answers();
}

void FdKeySource::AwaitAnswersDue() {
  using Clock = std::chrono::steady_clock;
  while (!ended_ && AnswersDue()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(asked_at_ + kAnswersAwaited - Clock::now());
    if (left.count() <= 0) return;
    if (Readable(fd_, static_cast<int>(left.count()))) ReadWithoutWaiting();
  }
}

// Reads what the input has (a poll said it has bytes or has ended) into the keys.
void FdKeySource::ReadWithoutWaiting() {
  unsigned char bytes[256];
  const ssize_t count = read(fd_, bytes, sizeof bytes);
  if (count < 0 && errno == EINTR) return;
  if (count <= 0) {
    ended_ = true;
    return;
  }
  Take(bytes, static_cast<std::size_t>(count));
}

}  // namespace fourier
