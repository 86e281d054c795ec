// The language of the texts: Russian, the program's own, or a translation from the installed
// message catalogues. Only --lang and FOURIER_LANG choose it (--lang=auto by the locale's
// variables, read as text), never the locale by itself.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_console/messages.hpp"

namespace fourier {

// A row of the table of languages: its code (the name of po/CODE.po and of its catalogue's
// folder), its name in English (the header's Language-Team) and in itself (X-Language-Name).
struct LanguageRow {
  std::string_view code;
  std::string_view name;
  std::string_view own_name;
};

// The program's own language, whose texts need no catalogue.
inline constexpr LanguageRow kRussian = {"ru", "Russian", "Русский"};

// Every language the build ships: Russian, then a row for each po/CODE.po, made from its header
// when the build is configured (po/CMakeLists.txt writes the table, language_table.cpp).
std::span<const LanguageRow> Languages();

// The language of the texts: a row of the table, or one the build does not ship whose catalogue
// is installed (its names from the catalogue's header).
struct Language {
  std::string code;
  std::string name;
  std::string own_name;
  static Language Of(const LanguageRow& row) {
    return {std::string(row.code), std::string(row.name), std::string(row.own_name)};
  }
  bool IsRussian() const { return code == kRussian.code; }
  friend bool operator==(const Language&, const Language&) = default;
};

// The codes of the table and "auto", as the messages list them: "ru, en or auto".
std::string LanguageChoices();

// Whether a code has the form of a language's: two or three small letters, then optionally an
// underscore and a country's two capitals (pl, pt_BR). It becomes part of a path, so nothing
// else is taken.
bool IsLanguageCode(std::string_view code);

// The language --lang names: a code of the table; "auto", the locale's choice
// (LanguageOfLocale); or another well-formed code whose catalogue is installed. nullopt with the
// reason otherwise.
std::optional<Language> ParseLanguage(std::string_view code, std::string& error);

// The language the locale's variables name, read as text (no installed locale is needed): the
// items of LANGUAGE in order, then the first set of LC_ALL, LC_MESSAGES and LANG ("pl_PL.UTF-8"
// names pl_PL, then pl; C and POSIX none); the first of them that is Russian or whose catalogue
// is installed. Russian when none is.
Language LanguageOfLocale();

// The places a catalogue of the language is looked for, in order: under FOURIER_LOCALEDIR
// alone when it is set; else beside the program (<dir>/../share/locale as installed,
// <dir>/../locale in the build tree), then the installation's locale directory (taken from the
// program's folder <dir> when it is relative, as in the Windows ZIP).
std::vector<std::string> CataloguePaths(std::string_view code);

// The catalogue of the language (none for Russian). When it cannot be found or read, nullopt
// with the note to show: the texts then stay Russian.
std::optional<MessageCatalogue> LoadCatalogue(const Language& language, std::string& note);

// Makes the texts those of the language (UseMessages), or keeps them Russian with the note on
// standard error when its catalogue is missing.
void UseLanguage(const Language& language);

}  // namespace fourier
