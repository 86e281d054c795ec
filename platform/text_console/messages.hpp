// Translated texts: a compiled GNU gettext catalogue (.mo) read by the program itself, so that
// only the program's own choice of language counts, never the locale's.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fourier {

// The translations of one language, keyed by the Russian source text (UTF-8).
class MessageCatalogue {
 public:
  // Reads the bytes of a .mo file (either byte order); nullopt with the reason when they are not
  // one, or when a text in it is not well-formed UTF-8 or holds a control character other than
  // the line end (C0, DEL, C1; a context's 0x04 and the NULs between plural forms aside). Entries
  // with a context (the page's own texts) or plural forms are left out; a translation is kept
  // whole, every character of it.
  static std::optional<MessageCatalogue> Parse(std::string_view bytes, std::string& error);
  // The same from a file: a regular file of at most 1 MB, opened without waiting (a FIFO or a
  // device in its place is refused, not waited on or read for ever).
  static std::optional<MessageCatalogue> Read(const std::string& path, std::string& error);

  // The translation of a text, or nullopt when the catalogue has none.
  std::optional<std::string_view> Find(std::string_view utf8) const;
  std::size_t size() const { return messages_.size(); }

  // The value of a field of the catalogue's header ("Language-Team", "X-Language-Name"), its
  // blanks around it taken off; empty when the header has none.
  std::string HeaderField(std::string_view name) const;

 private:
  std::map<std::string, std::string, std::less<>> messages_;
  std::string header_;
};

// The catalogue the program's texts are translated with from now on (none: the Russian texts).
// Set once at start-up, before anything is written.
void UseMessages(std::optional<MessageCatalogue> catalogue);

// A program text (UTF-8, Russian) in the chosen language: its translation, or the text itself.
// The view stays valid for the rest of the run.
std::string_view Translated(std::string_view utf8);

// The text with every `placeholder` ("{k}") replaced by `value`: how a text takes its numbers
// after its translation, which may put them elsewhere.
std::string Filled(std::string text, std::string_view placeholder, std::string_view value);

}  // namespace fourier
