// Writing, replacing and opening files with the system's calls, and the program's own path.
#include "platform/files/files.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/files/bounded_read.hpp"
#include "platform/files/partial_notes.hpp"

namespace fourier {
namespace {

constexpr std::string_view kPartialSuffix = ".partial";

// The names of the files being written, for RemovePartialFiles: fixed buffers, so that a signal
// handler can read them. A slot is claimed, filled, then marked ready; a name longer than a slot,
// or one more file than there are slots, goes unnoted (the program writes one or two at a time).
constexpr int kPartialSlots = 4;
constexpr std::size_t kLongestPartialName = 4096;
enum SlotState : int { kFree, kFilling, kReady };
struct PartialSlot {
  std::atomic<int> state{kFree};
  char name[kLongestPartialName];
};
static_assert(std::atomic<int>::is_always_lock_free, "the slots are read in signal handlers");
PartialSlot g_partial_slots[kPartialSlots];

// The permissions a new file gets by default: what open() would make of 0666.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

}  // namespace

namespace detail {

// A note is a slot of the table.
int NotePartialFile(const std::string& name) {
  [[maybe_unused]] static const bool removed_at_exit = std::atexit(RemovePartialFiles) == 0;
  if (name.size() >= kLongestPartialName) return -1;
  for (int slot = 0; slot < kPartialSlots; ++slot) {
    int expected = kFree;
    if (!g_partial_slots[slot].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_partial_slots[slot].name, name.c_str(), name.size() + 1);
    g_partial_slots[slot].state.store(kReady, std::memory_order_release);
    return slot;
  }
  return -1;
}

void ForgetPartialFile(int slot) {
  if (slot >= 0) g_partial_slots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace detail

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string_view FileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a file";
}

namespace {

// "it is a FIFO, not a regular file", for a file of that type.
std::string NotRegular(mode_t mode) {
  return "it is " + std::string(FileKind(mode)) + ", not a regular file";
}

}  // namespace

bool ReplaceableByRegularFile(const std::string& path, std::string& reason) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return true;
  reason = NotRegular(status.st_mode);
  return false;
}

int OpenRegularFile(const std::string& path, int flags, std::string& reason) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // The system's reason is often a riddle here (a FIFO without a reader: "No such device or
    // address"; a link not followed: "Too many levels of symbolic links"): say what is there.
    const int failure = errno;
    struct stat status {};
    const bool found = ((flags & O_NOFOLLOW) != 0 ? lstat(path.c_str(), &status)
                                                  : stat(path.c_str(), &status)) == 0;
    reason =
        found && !S_ISREG(status.st_mode) ? NotRegular(status.st_mode) : std::strerror(failure);
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = NotRegular(status.st_mode);
  } else {
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  return -1;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t max_size,
                                           std::string& reason) {
  // Left non-blocking: the few regular files that could wait (under /proc) do not.
  const int fd = OpenRegularFile(path, O_RDONLY | O_NONBLOCK, reason);
  if (fd < 0) return std::nullopt;
  auto bytes = detail::ReadAtMost(max_size, reason, [fd](char* buffer, std::size_t room) {
    return static_cast<long>(read(fd, buffer, room));
  });
  close(fd);
  return bytes;
}

std::optional<ReplacingFile> ReplacingFile::Create(const std::string& target, std::string& reason) {
  std::string partial = target + ".XXXXXX" + std::string(kPartialSuffix);
  const int fd = mkostemps(partial.data(), static_cast<int>(kPartialSuffix.size()), O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  ReplacingFile file(fd, target, std::move(partial));
  // mkostemps makes the file for its owner alone; it gets what any new file would.
  if (fchmod(fd, NewFileMode()) != 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  return file;
}

bool ReplacingFile::Commit(std::string_view bytes, std::string& reason) {
  bool done = WriteAll(fd_, bytes);
  int failure = errno;
  if (close(std::exchange(fd_, -1)) != 0 && done) {
    done = false;
    failure = errno;
  }
  if (done && std::rename(partial_.c_str(), target_.c_str()) != 0) {
    done = false;
    failure = errno;
  }
  if (!done) {
    Discard();
    reason = std::strerror(failure);
    return false;
  }
  partial_.clear();
  detail::ForgetPartialFile(std::exchange(note_, -1));
  return true;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) close(std::exchange(fd_, -1));
  if (!partial_.empty()) unlink(std::exchange(partial_, {}).c_str());
  detail::ForgetPartialFile(std::exchange(note_, -1));
}

void RemovePartialFiles() {
  for (PartialSlot& slot : g_partial_slots) {
    if (slot.state.load(std::memory_order_acquire) == kReady) unlink(slot.name);
  }
}

DirectoryProblem PrepareWritableDirectory(const std::string& directory, std::string& reason) {
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    reason = std::strerror(errno);
    return DirectoryProblem::kCannotMake;
  }
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return DirectoryProblem::kNotADirectory;
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    reason = std::strerror(errno);
    return DirectoryProblem::kCannotWriteIn;
  }
  return DirectoryProblem::kNone;
}

std::optional<std::string> ProgramDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::nullopt;
  const std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? "/" : program.substr(0, slash);
}

}  // namespace fourier
