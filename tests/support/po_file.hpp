// Reads the source of a message catalogue (a .po file), as the tests compare what the program
// shows with it: each entry's context, source text and translation, their escapes resolved.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fourier::testing {

struct PoEntry {
  std::string context;
  std::string msgid;
  std::string msgstr;
  bool fuzzy = false;   // flagged `#, fuzzy`: msgfmt leaves it out of the compiled catalogue
  bool plural = false;  // with plural forms (msgstr its first)
};

// The text of a quoted PO string (the part of the line between its first and last quote), its
// escapes resolved.
inline std::string PoUnquoted(std::string_view line) {
  const auto first = line.find('"');
  const auto last = line.rfind('"');
  std::string text;
  if (first == std::string_view::npos || last <= first) return text;
  for (auto at = first + 1; at < last; ++at) {
    if (line[at] != '\\' || at + 1 >= last) {
      text += line[at];
      continue;
    }
    const char escaped = line[++at];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

// The entries of the file, the header (its msgid empty) among them; comments and obsolete
// entries left out, a plural's first form taken as its translation. Empty when it cannot be read.
inline std::vector<PoEntry> ReadPoFile(const std::string& path) {
  std::ifstream file(path);
  std::vector<PoEntry> entries;
  std::string context;  // of the entry whose msgid comes next
  bool fuzzy = false;   // whether that entry is flagged fuzzy
  std::string* field = nullptr;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("#,")) {
      fuzzy |= line.find("fuzzy") != std::string::npos;
      field = nullptr;
    } else if (line.starts_with("msgctxt ")) {
      context = PoUnquoted(line);
      field = &context;
    } else if (line.starts_with("msgid ")) {
      entries.push_back(
          {std::exchange(context, {}), PoUnquoted(line), {}, std::exchange(fuzzy, false)});
      field = &entries.back().msgid;
    } else if ((line.starts_with("msgstr ") || line.starts_with("msgstr[0] ")) &&
               !entries.empty()) {
      entries.back().msgstr = PoUnquoted(line);
      field = &entries.back().msgstr;
    } else if (line.starts_with("\"") && field != nullptr) {
      *field += PoUnquoted(line);
    } else if (line.starts_with("msgid_plural ") && !entries.empty()) {
      entries.back().plural = true;
      field = nullptr;
    } else {
      field = nullptr;  // a comment, msgid_plural, another plural form, a blank line
      if (line.empty()) fuzzy = false;  // the flag was an obsolete entry's
    }
  }
  return entries;
}

// The translation of the message of that source text and context; nullopt when the file has
// none (an empty msgstr or a fuzzy one is no translation, as the compiled catalogue has neither).
inline std::optional<std::string> PoTranslation(const std::vector<PoEntry>& entries,
                                                std::string_view msgid,
                                                std::string_view context = {}) {
  for (const PoEntry& entry : entries) {
    if (entry.msgid == msgid && entry.context == context && !entry.msgstr.empty() && !entry.fuzzy) {
      return entry.msgstr;
    }
  }
  return std::nullopt;
}

}  // namespace fourier::testing
