// Finding and reading the message catalogue of the chosen language.
#include "console/language.hpp"

#include "platform/files/files.hpp"
#include "platform/text_console/quoted.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef FOURIER_INSTALLED_LOCALEDIR
#define FOURIER_INSTALLED_LOCALEDIR "/usr/local/share/locale"
#endif

namespace fourier {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDomain = "fourier";

// The program's paths are UTF-8 text (so Windows gives them); std::filesystem would read a
// plain string in the system's narrow encoding there.
fs::path PathOf(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string TextOf(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::vector<fs::path> LocaleDirectories() {
  if (const char* dir = std::getenv("FOURIER_LOCALEDIR"); dir && *dir) return {PathOf(dir)};
  std::vector<fs::path> dirs;
  // An installed folder given relative (the Windows ZIP's) lies beside the program.
  const fs::path installed = PathOf(FOURIER_INSTALLED_LOCALEDIR);
  if (const std::optional<std::string> program_dir = ProgramDirectory()) {
    const fs::path program = PathOf(*program_dir);
    dirs.push_back(program / ".." / "share" / "locale");
    dirs.push_back(program / ".." / "locale");
    if (installed.is_relative()) dirs.push_back(program / installed);
  }
  if (!installed.is_relative()) dirs.push_back(installed);
  return dirs;
}

}  // namespace

std::optional<Language> ParseLanguage(std::string_view code) {
  for (const Language& language : kLanguages) {
    if (language.code == code) return language;
  }
  return std::nullopt;
}

std::vector<std::string> CataloguePaths(Language language) {
  std::vector<std::string> paths;
  for (const fs::path& dir : LocaleDirectories()) {
    const fs::path file = dir / language.code / "LC_MESSAGES" / kDomain;
    paths.push_back(TextOf(file) + ".mo");
  }
  return paths;
}

std::optional<MessageCatalogue> LoadCatalogue(Language language, std::string& note) {
  if (language == kRussian) return std::nullopt;
  const std::string keeping = "; the texts stay Russian";
  for (const std::string& path : CataloguePaths(language)) {
    std::error_code error;
    if (!fs::exists(PathOf(path), error)) continue;
    std::string reason;
    std::optional<MessageCatalogue> catalogue = MessageCatalogue::Read(path, reason);
    if (!catalogue) note = Quoted(path) + ": " + reason.append(keeping);
    return catalogue;
  }
  std::string looked;
  for (const std::string& path : CataloguePaths(language)) {
    if (!looked.empty()) looked += ", ";
    looked += Quoted(path);
  }
  note = "no " + std::string(language.name) + " texts found (looked for " + looked + ")" + keeping;
  return std::nullopt;
}

void UseLanguage(Language language) {
  std::string note;
  UseMessages(LoadCatalogue(language, note));
  if (!note.empty()) std::fprintf(stderr, "fourier: %s\n", note.c_str());
}

}  // namespace fourier
