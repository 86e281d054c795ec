// The program's files: written whole, replaced only when complete, opened only when they are
// regular files, and the folder the program itself lives in.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fourier {

// Writes all the bytes to the descriptor, going on after short writes and interruptions; false
// with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// What a file of this type is, for a message: "a directory", "a FIFO", "a symbolic link", ...
std::string_view FileKind(mode_t mode);

// Whether a new regular file may be renamed into the path's place: nothing is there, or a regular
// file (a link there is looked at itself, not followed). Else false with the reason ("it is a
// FIFO, not a regular file").
bool ReplaceableByRegularFile(const std::string& path, std::string& reason);

// Opens the path with the flags (and O_CLOEXEC) without waiting on it: a FIFO nobody has open,
// or a device, in its place is refused rather than waited on, as is anything but a regular
// file. The descriptor, or -1 with the reason ("it is a FIFO, not a regular file", or the
// system's own).
int OpenRegularFile(const std::string& path, int flags, std::string& reason);

// The whole of a regular file of at most `max_size` bytes, opened as OpenRegularFile does and
// read without waiting; nullopt with the reason (such as "it is a device, not a regular file"
// or "it is larger than 1048576 bytes") otherwise.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t max_size,
                                           std::string& reason);

// A new file written beside its target and renamed into place once complete, so that a reader
// never sees half of it and a failure leaves whatever was there before. While it is written its
// name is noted where RemovePartialFiles finds it, so that neither the end of the program nor a
// signal that ends it leaves the file behind (only SIGKILL can).
class ReplacingFile {
 public:
  // Creates TARGET.XXXXXX.partial, a new file of its own (made afresh, never opened through a
  // link left there) with the permissions any new file gets; nullopt with the reason.
  static std::optional<ReplacingFile> Create(const std::string& target, std::string& reason);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A file never committed is removed.
  ~ReplacingFile();

  // Writes the bytes whole, closes the file and renames it to the target, which it replaces (a
  // link there itself, not what the link leads to). On failure the new file is removed, the
  // target left as it was, and the reason given.
  bool Commit(std::string_view bytes, std::string& reason);

  // The new file's name while it is being written; empty once committed or removed.
  const std::string& partial_path() const { return partial_; }

 private:
  ReplacingFile(int fd, std::string target, std::string partial);
  void Discard();

  int fd_ = -1;
  std::string target_;
  std::string partial_;  // empty once committed or discarded
  int note_ = -1;        // where the name is noted for RemovePartialFiles, if it could be
};

// Removes every file a ReplacingFile is writing now. Safe to call from a signal handler (it
// only unlinks names noted beforehand), as the handlers of the signals that end the program do;
// it also runs at exit.
void RemovePartialFiles();

// The folder the running program's file is in; nullopt when the system does not say.
std::optional<std::string> ProgramDirectory();

// What stands in the way of saving files in a directory.
enum class DirectoryProblem { kNone, kCannotMake, kNotADirectory, kCannotWriteIn };

// Makes the directory when nothing is there, and finds whether new files can be made in it; the
// problem, with the system's reason for making or writing, when they cannot.
DirectoryProblem PrepareWritableDirectory(const std::string& directory, std::string& reason);

}  // namespace fourier
