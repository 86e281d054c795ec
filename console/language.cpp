// Finding and reading the message catalogue of the chosen language.
#include "console/language.hpp"

#include "platform/files/files.hpp"
#include "platform/text_console/quoted.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef FOURIER_INSTALLED_LOCALEDIR
// Finds the message catalogue of a language and makes it the source of the program's texts.
// UseLanguage calls LoadCatalogue, which walks the paths CataloguePaths builds from
// LocaleDirectories and reads the first file that exists. Failures are not fatal: they come back
// as a note, which UseLanguage prints while the texts stay Russian. The directory defined here is
// a fallback for builds that do not set their own.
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
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("FOURIER_LOCALEDIR"); dir && *dir) return {PathOf(dir)};
  std::vector<fs::path> dirs;
  // An installed folder given relative (the Windows ZIP's) lies beside the program.
  const fs::path installed = PathOf(FOURIER_INSTALLED_LOCALEDIR);
  if (const std::optional<std::string> program_dir = ProgramDirectory()) {
    const fs::path program = PathOf(*program_dir);
    dirs.push_back(program / ".." / "share" / "locale");
    dirs.push_back(program / ".." / "locale");
    // A relative folder is joined to the program's directory, as it would otherwise depend on the
    // current one. If that directory is unknown, the relative folder is left out altogether.
    if (installed.is_relative()) dirs.push_back(program / installed);
  }
  if (!installed.is_relative()) dirs.push_back(installed);
  return dirs;
}

}  // namespace

std::string LanguageChoices() {
  std::string text;
  for (const LanguageRow& row : Languages()) text += std::string(row.code) + ", ";
  text.resize(text.size() - 2);
  return text + " or auto";
}

bool IsLanguageCode(std::string_view code) {
  const auto small = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::size_t letters = 0;
  while (letters < code.size() && small(code[letters])) ++letters;
  if (letters < 2 || letters > 3) return false;
  const std::string_view country = code.substr(letters);
  return country.empty() ||
         (country.size() == 3 && country[0] == '_' && capital(country[1]) && capital(country[2]));
}

std::vector<std::string> CataloguePaths(std::string_view code) {
  std::vector<std::string> paths;
  for (const fs::path& dir : LocaleDirectories()) {
    const fs::path file = dir / PathOf(code) / "LC_MESSAGES" / kDomain;
    paths.push_back(TextOf(file) + ".mo");
  }
  return paths;
}

namespace {

// The first installed catalogue of the code, or nullopt when there is none.
std::optional<std::string> InstalledCatalogue(std::string_view code) {
  for (const std::string& path : CataloguePaths(code)) {
    std::error_code error;
    if (fs::exists(PathOf(path), error)) return path;
  }
  return std::nullopt;
}

const LanguageRow* RowOf(std::string_view code) {
  for (const LanguageRow& row : Languages()) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// A language the build does not ship, named by its installed catalogue's header (by its code
// where the header names none, or the catalogue is unusable: UseLanguage then says why); nullopt
// when no catalogue of the code is installed.
std::optional<Language> InstalledLanguage(std::string_view code) {
  const std::optional<std::string> path = InstalledCatalogue(code);
  if (!path) return std::nullopt;
  Language language{std::string(code), {}, {}};
  std::string reason;
  if (const std::optional<MessageCatalogue> catalogue = MessageCatalogue::Read(*path, reason)) {
    language.name = catalogue->HeaderField("Language-Team");
    language.own_name = catalogue->HeaderField("X-Language-Name");
  }
  if (language.name.empty()) language.name = language.code;
  if (language.own_name.empty()) language.own_name = language.name;
  return language;
}

// The language of a code that is Russian or whose catalogue is installed, for --lang=auto.
std::optional<Language> AvailableLanguage(std::string_view code) {
  if (!IsLanguageCode(code)) return std::nullopt;
  if (code == kRussian.code) return Language::Of(kRussian);
  if (const LanguageRow* row = RowOf(code)) {
    if (InstalledCatalogue(code)) return Language::Of(*row);
    return std::nullopt;
  }
  return InstalledLanguage(code);
}

// The languages a locale's name (pl_PL.UTF-8@euro) names, most particular first: pl_PL, pl.
std::vector<std::string> CodesOfLocale(std::string_view locale) {
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::vector<std::string> codes{std::string(name)};
  if (const std::size_t country = name.find('_'); country != std::string_view::npos) {
    codes.emplace_back(name.substr(0, country));
  }
  return codes;
}

// The locale's names --lang=auto follows, in order.
std::vector<std::string> LocaleNames() {
  std::vector<std::string> names;
  if (const char* language = std::getenv("LANGUAGE"); language && *language) {
    std::string_view items = language;
    while (!items.empty()) {
      const std::size_t end = std::min(items.find(':'), items.size());
      if (end > 0) names.emplace_back(items.substr(0, end));
      items.remove_prefix(std::min(end + 1, items.size()));
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) {
      names.emplace_back(value);
      break;
    }
  }
  return names;
}

}  // namespace

Language LanguageOfLocale() {
  for (const std::string& name : LocaleNames()) {
    for (const std::string& code : CodesOfLocale(name)) {
      if (std::optional<Language> language = AvailableLanguage(code)) return *language;
    }
  }
  return Language::Of(kRussian);
}

std::optional<Language> ParseLanguage(std::string_view code, std::string& error) {
  if (code == "auto") return LanguageOfLocale();
  if (const LanguageRow* row = RowOf(code)) return Language::Of(*row);
  std::optional<Language> installed;
  if (IsLanguageCode(code)) installed = InstalledLanguage(code);
  if (!installed) {
    error = "unknown language " + Quoted(code) + " (" + LanguageChoices() +
            ", or the code of an installed catalogue)";
  }
  return installed;
}

std::optional<MessageCatalogue> LoadCatalogue(const Language& language, std::string& note) {
  if (language.IsRussian()) return std::nullopt;
  const std::string keeping = "; the texts stay Russian";
  for (const std::string& path : CataloguePaths(language.code)) {
    std::error_code error;
    if (!fs::exists(PathOf(path), error)) continue;
    std::string reason;
    std::optional<MessageCatalogue> catalogue = MessageCatalogue::Read(path, reason);
    if (!catalogue) note = Quoted(path) + ": " + reason.append(keeping);
    return catalogue;
  }
  std::string looked;
  for (const std::string& path : CataloguePaths(language.code)) {
    if (!looked.empty()) looked += ", ";
    looked += Quoted(path);
  }
  note = "no " + language.name + " texts found (looked for " + looked + ")" + keeping;
  return std::nullopt;
}

void UseLanguage(const Language& language) {
  std::string note;
  UseMessages(LoadCatalogue(language, note));
  if (!note.empty()) std::fprintf(stderr, "fourier: %s\n", note.c_str());
}

}  // namespace fourier
