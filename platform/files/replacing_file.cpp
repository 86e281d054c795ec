// A ReplacingFile's making and handing over, the same on every system; its writing, renaming and
// removing are the system's (files.cpp, files_windows.cpp).
#include <utility>

#include "platform/files/files.hpp"
#include "platform/files/partial_notes.hpp"

namespace fourier {

ReplacingFile::ReplacingFile(int fd, std::string target, std::string partial)
    : fd_(fd),
      target_(std::move(target)),
      partial_(std::move(partial)),
      note_(detail::NotePartialFile(partial_)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      partial_(std::exchange(other.partial_, {})),
      note_(std::exchange(other.note_, -1)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    partial_ = std::exchange(other.partial_, {});
    note_ = std::exchange(other.note_, -1);
  }
  return *this;
}

ReplacingFile::~ReplacingFile() {
  Discard();
}

}  // namespace fourier
