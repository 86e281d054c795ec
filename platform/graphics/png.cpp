// Pictures saved as PNG files, written into new files and renamed.
#include "platform/graphics/png.hpp"

#include "platform/text_console/quoted.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace fourier {
namespace {

// The permissions a new file gets by default: what open() would make of 0666.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, std::string& error) {
  const std::string png = EncodePng(screen.pixels(), kScreenWidth, kScreenHeight);
  if (png.empty()) {
    error = "cannot encode the picture for " + Quoted(path);
    return false;
  }
  // Written into a new file of its own beside the target (created, never opened through a link
  // someone left there) and renamed, so that a reader never sees half a picture.
  constexpr std::string_view kSuffix = ".partial";
  std::string partial = path + ".XXXXXX" + std::string(kSuffix);
  const int fd = mkostemps(partial.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot save " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  bool saved = fchmod(fd, NewFileMode()) == 0 && WriteAll(fd, png);
  int failure = errno;
  if (close(fd) != 0 && saved) {
    saved = false;
    failure = errno;
  }
  if (saved && std::rename(partial.c_str(), path.c_str()) != 0) {
    saved = false;
    failure = errno;
  }
  if (!saved) {
    unlink(partial.c_str());
    error = "cannot save " + Quoted(path) + ": " + std::strerror(failure);
  }
  return saved;
}

void PictureSaver::PictureFinished(const Screen& screen, std::string_view name) {
  std::string error;
  const std::string path = directory_ + "/picture-" + std::string(name) + ".png";
  if (!WritePng(path, screen, error)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    all_saved_ = false;
  }
}

bool PrepareDirectory(const std::string& directory, std::string& error) {
  if (directory.empty()) {
    error = "the directory for the pictures is empty";
    return false;
  }
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the directory " + Quoted(directory) + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    error = Quoted(directory) + " is not a directory";
    return false;
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in " + Quoted(directory) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace fourier
