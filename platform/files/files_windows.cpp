// Writing, replacing and opening files with Windows' calls (UTF-16 paths from the program's
// UTF-8), and the program's own path.
#include "platform/files/files.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/files/bounded_read.hpp"
#include "platform/files/partial_notes.hpp"
#include "platform/files/wide.hpp"

namespace fourier {
namespace {

constexpr std::string_view kPartialSuffix = ".partial";

// The system's reason for a failed call of the Windows API, in the words the C library uses for
// the same failure where it has one.
std::string ReasonOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
      return std::strerror(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "it is open in another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return std::strerror(EEXIST);
    default:
      return "Windows error " + std::to_string(error);
  }
}

enum class Kind { kNothing, kRegular, kDirectory, kLink, kPipe, kDevice };

// What stands at the path: a link looked at itself, or (following links) what it leads to.
Kind KindAt(const std::string& path, bool follow_links) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE file =
      CreateFileW(Widened(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Kind::kNothing;
  Kind kind = Kind::kRegular;
  BY_HANDLE_FILE_INFORMATION information{};
  switch (GetFileType(file)) {
    case FILE_TYPE_PIPE:
      kind = Kind::kPipe;
      break;
    case FILE_TYPE_CHAR:
      kind = Kind::kDevice;
      break;
    default:
      if (GetFileInformationByHandle(file, &information)) {
        const DWORD attributes = information.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          kind = Kind::kLink;
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
          kind = Kind::kDirectory;
        }
      }
  }
  CloseHandle(file);
  return kind;
}

std::string_view NameOf(Kind kind) {
  switch (kind) {
    case Kind::kRegular:
      return "a regular file";
    case Kind::kDirectory:
      return "a directory";
    case Kind::kLink:
      return "a symbolic link";
    case Kind::kPipe:
      return "a FIFO";
    case Kind::kDevice:
      return "a device";
    case Kind::kNothing:
      break;
  }
  return "not a file";
}

std::string NotRegular(Kind kind) {
  return "it is " + std::string(NameOf(kind)) + ", not a regular file";
}

// Six letters or digits, different each call, for the name of a new file.
std::string RandomLetters() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random(std::random_device{}() ^ GetCurrentProcessId());
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (int i = 0; i < 6; ++i) letters += kLetters[pick(random)];
  return letters;
}

}  // namespace

std::wstring Widened(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Narrowed(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(),
                      static_cast<int>(narrow.size()), nullptr, nullptr);
  return narrow;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr std::size_t kMostAtOnce = 1 << 30;  // _write takes an unsigned int
    const int written =
        _write(fd, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), kMostAtOnce)));
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string_view FileKind(mode_t mode) {
  switch (mode & _S_IFMT) {
    case _S_IFREG:
      return NameOf(Kind::kRegular);
    case _S_IFDIR:
      return NameOf(Kind::kDirectory);
    case _S_IFIFO:
      return NameOf(Kind::kPipe);
    case _S_IFCHR:
      return NameOf(Kind::kDevice);
    default:
      return NameOf(Kind::kNothing);
  }
}

bool ReplaceableByRegularFile(const std::string& path, std::string& reason) {
  const Kind kind = KindAt(path, false);
  if (kind == Kind::kNothing || kind == Kind::kRegular) return true;
  reason = NotRegular(kind);
  return false;
}

int OpenRegularFile(const std::string& path, int flags, std::string& reason) {
  // Looked at first: a pipe or a device is refused before it is opened (and perhaps waited on).
  const Kind kind = KindAt(path, true);
  if (kind != Kind::kNothing && kind != Kind::kRegular) {
    reason = NotRegular(kind);
    return -1;
  }
  const int fd =
      _wopen(Widened(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct _stat64 status {};
  if (_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG) return fd;
  reason = NotRegular(KindAt(path, true));
  _close(fd);
  return -1;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t max_size,
                                           std::string& reason) {
  const int fd = OpenRegularFile(path, _O_RDONLY, reason);
  if (fd < 0) return std::nullopt;
  auto bytes = detail::ReadAtMost(max_size, reason, [fd](char* buffer, std::size_t room) {
    return static_cast<long>(_read(fd, buffer, static_cast<unsigned>(room)));
  });
  _close(fd);
  return bytes;
}

// A program that ends on Windows runs no signal handler of ours: the files being written are
// discarded by their owners on every way out that unwinds.
void RemovePartialFiles() {}

namespace detail {

// No signal ends the program halfway through a file here: nothing is noted.
int NotePartialFile(const std::string&) {
  return -1;
}
void ForgetPartialFile(int) {}

}  // namespace detail

std::optional<ReplacingFile> ReplacingFile::Create(const std::string& target, std::string& reason) {
  // A name of its own, made afresh: _O_EXCL refuses whatever is there, a link included.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string partial = target + "." + RandomLetters() + std::string(kPartialSuffix);
    const int fd =
        _wopen(Widened(partial).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (fd >= 0) return ReplacingFile(fd, target, std::move(partial));
    if (errno != EEXIST) break;
  }
  reason = std::strerror(errno);
  return std::nullopt;
}

bool ReplacingFile::Commit(std::string_view bytes, std::string& reason) {
  bool done = WriteAll(fd_, bytes);
  if (!done) reason = std::strerror(errno);
  if (_close(std::exchange(fd_, -1)) != 0 && done) {
    done = false;
    reason = std::strerror(errno);
  }
  // Replaces a link there itself, not what it leads to.
  if (done && !MoveFileExW(Widened(partial_).c_str(), Widened(target_).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    done = false;
    reason = ReasonOf(GetLastError());
  }
  if (!done) {
    Discard();
    return false;
  }
  partial_.clear();
  return true;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) _close(std::exchange(fd_, -1));
  if (!partial_.empty()) _wunlink(Widened(std::exchange(partial_, {})).c_str());
}

DirectoryProblem PrepareWritableDirectory(const std::string& directory, std::string& reason) {
  const std::wstring wide = Widened(directory);
  if (_wmkdir(wide.c_str()) != 0 && errno != EEXIST) {
    reason = std::strerror(errno);
    return DirectoryProblem::kCannotMake;
  }
  if (KindAt(directory, true) != Kind::kDirectory) return DirectoryProblem::kNotADirectory;
  // Whether a file can be made there is known by making one: a folder's permissions on Windows
  // are more than a read-only flag.
  const std::wstring probe = wide + L"\\fourier-" + Widened(RandomLetters()) + L".probe";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = ReasonOf(GetLastError());
    return DirectoryProblem::kCannotWriteIn;
  }
  CloseHandle(file);
  return DirectoryProblem::kNone;
}

std::optional<std::string> ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a longer path than MAX_PATH
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return std::nullopt;
  // A drive's own folder keeps its backslash: "E:" alone would be the current folder on E:.
  const bool drive_root = separator == 2 && path[1] == L':';
  return Narrowed(path.substr(0, drive_root ? separator + 1 : separator));
}

}  // namespace fourier
