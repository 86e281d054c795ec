// The program's loadable modules, found beside it in the build tree or in the installed folder,
// and looked over before they are loaded.
#include "platform/graphics/modules.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/files/files.hpp"

namespace fourier {
namespace {

#if __SIZEOF_POINTER__ == 8
// The file's class byte is compared with the pointer size of this build, because a process can
// only load modules of its own class.
constexpr unsigned char kOwnClass = ELFCLASS64;
#else
constexpr unsigned char kOwnClass = ELFCLASS32;
#endif

// As the largest 64-bit value it wins every std::max in NeededSize and exceeds any size fstat can
// report, so an overflowing header needs no case of its own when it is compared with the file's
// size.
constexpr std::uint64_t kBeyondAnyFile = std::numeric_limits<std::uint64_t>::max();

// The end of `count` entries of `size` bytes from `offset`, or kBeyondAnyFile where it would
// overflow.
std::uint64_t EndOf(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  // The limit is tested by division because count * size could itself wrap round. A size of 0
  // skips the division and gives the offset back; 13 entries of 56 bytes from 64 end at 792.
  if (size != 0 && count > (kBeyondAnyFile - offset) / size) return kBeyondAnyFile;
  return offset + count * size;
}

bool ReadAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
  // pread takes a signed off_t, so an offset beyond its range is refused before the cast. A short
  // read counts as failure, so `into` is only relied on when it was filled whole.
  return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
         pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// How long the file must be for what its headers place in it; nullopt when it has no ELF
// header of this system's class.
std::optional<std::uint64_t> NeededSize(int fd, std::uint64_t file_size) {
  ElfW(Ehdr) header{};
  // The order matters: the identification bytes are looked at only after the whole header was
  // read, so a file shorter than a header yields nullopt.
  if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != kOwnClass) {
    return std::nullopt;
  }
  std::uint64_t needed = std::max<std::uint64_t>(
      sizeof header, EndOf(header.e_shoff, header.e_shnum, header.e_shentsize));
  const std::uint64_t program_headers_end =
      EndOf(header.e_phoff, header.e_phnum, header.e_phentsize);
  needed = std::max(needed, program_headers_end);
  // A table that ends past the file has already settled the answer, as `needed` is then larger
  // than the file. Entries of another size cannot be read as Phdr, so only the ends of the tables
  // count. Past this line the offsets computed in the loop cannot overflow.
  if (program_headers_end > file_size || header.e_phentsize != sizeof(ElfW(Phdr))) return needed;
  for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    if (!ReadAt(fd, &segment, sizeof segment, header.e_phoff + i * sizeof segment)) break;
    // p_filesz counts the bytes stored in the file; p_memsz may be larger, but the rest is
    // zero-filled memory. A segment of 8192 bytes at 4096 needs a file of 12288.
    needed = std::max(needed, EndOf(segment.p_offset, 1, segment.p_filesz));
  }
  return needed;
}

// The program's folder is unknown: said once for the run.
void SayNoModules() {
  // The initialiser of a local static runs on the first call only, even with several threads, so
  // later calls print nothing.
  [[maybe_unused]] static const bool said = [] {
    std::fputs("fourier: the program's own folder cannot be found: no module is loaded\n", stderr);
    return true;
  }();
}

}  // namespace

std::vector<std::string> ModulePaths(const char* module,
                                     const std::optional<std::string>& program_directory) {
  if (!program_directory) return {};
  const std::string& directory = *program_directory;
  // FOURIER_MODULE_DIR must be a string literal, as it is joined to its neighbours at compile
  // time.
  return {directory + "/" + module, directory + "/" FOURIER_MODULE_DIR "/" + module};
}

bool ModuleIsWhole(const std::string& path, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  std::optional<std::uint64_t> needed;
  // `status` starts zeroed, so `size` is 0 rather than indeterminate when fstat fails.
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (regular) needed = NeededSize(fd, size);
  close(fd);
  // This test comes first because `needed` is also empty for what is not a regular file, which
  // would otherwise be reported as a missing ELF header.
  if (!regular) {
    reason = "it is not a regular file";
  } else if (!needed) {
    reason = "it is no module of this system (no ELF header of its kind)";
  } else if (*needed > size) {
    reason = "it is cut short: " + std::to_string(size) + " bytes of " +
             (*needed == kBeyondAnyFile ? std::string("more than any file has")
                                        : std::to_string(*needed));
  } else {
    return true;
  }
  return false;
}

void* ModuleEntry(const char* module, const char* entry) {
  return ModuleEntry(module, entry, ProgramDirectory);
}

void* ModuleEntry(const char* module, const char* entry, const DirectoryLookup& program_directory) {
  const std::optional<std::string> directory = program_directory();
  if (!directory) {
    SayNoModules();
    return nullptr;
  }
  // The first path that exists decides: a damaged or unloadable module there ends the search with
  // null, and the installed one is not tried in its place.
  for (const std::string& path : ModulePaths(module, directory)) {
    if (access(path.c_str(), F_OK) != 0) continue;
    std::string reason;
    if (!ModuleIsWhole(path, reason)) {
      std::fprintf(stderr, "fourier: the module %s is damaged: %s\n", module, reason.c_str());
      return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, where dlerror can tell of it, rather than
    // at its first call; RTLD_LOCAL keeps the module's symbols from serving libraries loaded
    // later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "fourier: %s\n", dlerror());
      return nullptr;
    }
    return dlsym(handle, entry);
  }
  std::fprintf(stderr, "fourier: the module %s is missing\n", module);
  return nullptr;
}

}  // namespace fourier
