// The language of the texts: Russian, the program's own, or a translation from the installed
// message catalogues. Only --lang and FOURIER_LANG choose it, never the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_console/messages.hpp"

namespace fourier {

// A language of the texts: its code (the name of its catalogue's folder and of po/CODE.po) and
// its name in messages.
struct Language {
  std::string_view code;
  std::string_view name;
  friend bool operator==(const Language&, const Language&) = default;
};

// The program's own language, whose texts need no catalogue.
inline constexpr Language kRussian = {"ru", "Russian"};

// Every language: a translation is one row here and its po/CODE.po.
inline constexpr Language kLanguages[] = {
    kRussian,
    {"en", "English"},
};

// The language of that code; nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view code);

// The places a catalogue of the language is looked for, in order: under FOURIER_LOCALEDIR
// alone when it is set; else beside the program (<dir>/../share/locale as installed,
// <dir>/../locale in the build tree), then the installation's locale directory (taken from the
// program's folder <dir> when it is relative, as in the Windows ZIP).
std::vector<std::string> CataloguePaths(Language language);

// The catalogue of the language (none for Russian). When it cannot be found or read, nullopt
// with the note to show: the texts then stay Russian.
std::optional<MessageCatalogue> LoadCatalogue(Language language, std::string& note);

// Makes the texts those of the language (UseMessages), or keeps them Russian with the note on
// standard error when its catalogue is missing.
void UseLanguage(Language language);

}  // namespace fourier
