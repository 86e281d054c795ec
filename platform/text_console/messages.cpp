// The .mo reader and the program-wide choice of catalogue.
#include "platform/text_console/messages.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/files/files.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier {
namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kMagicSwapped = 0xDE120495;
constexpr std::size_t kHeaderSize = 28;  // magic, revision, count, two table offsets, hash table
// Far more than the program's few texts in any language: a larger file is no catalogue of ours.
constexpr std::size_t kLargestCatalogue = std::size_t{1} << 20;

// The 32-bit words of a .mo file in its own byte order.
class MoWords {
 public:
  MoWords(std::string_view bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  // The word at `offset`; false when it lies outside the bytes.
  bool Word(std::size_t offset, std::uint32_t& word) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[offset + (big_endian_ ? i : 3 - i)]);
      value = (value << 8) | byte;
    }
    word = value;
    return true;
  }

  // String `index` of the table at `table`: its length and offset, then its bytes, which must
  // end with a NUL.
  bool String(std::uint32_t table, std::uint32_t index, std::string_view& text) const {
    const std::size_t entry = std::size_t{table} + std::size_t{index} * 8;
    std::uint32_t length = 0, offset = 0;
    if (!Word(entry, length) || !Word(entry + 4, offset)) return false;
    if (offset > bytes_.size() || bytes_.size() - offset <= length) return false;
    if (bytes_[offset + length] != '\0') return false;
    text = bytes_.substr(offset, length);
    return true;
  }

 private:
  std::string_view bytes_;
  bool big_endian_;
};

// Whether a .mo file is big-endian: its first word is the magic number in its own byte order.
std::optional<bool> BigEndian(std::string_view bytes) {
  std::uint32_t magic = 0;
  if (!MoWords(bytes, false).Word(0, magic)) return std::nullopt;
  if (magic == kMagicSwapped) return true;
  if (magic == kMagic) return false;
  return std::nullopt;
}

// Whether a well-formed UTF-8 text holds a control character (C0 but the line end and the
// `separators`, DEL, C1): a translation is written to the terminal and into its title, where
// such bytes would act (an OSC 52 sets the clipboard).
bool HoldsControl(std::string_view utf8, std::string_view separators) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8, at);
    at += std::max<std::size_t>(character.length, 1);  // the text is UTF-8: checked before
    const char32_t c = character.code_point;
    const bool c0 =
        c < 0x20 && c != '\n' && separators.find(static_cast<char>(c)) == separators.npos;
    if (c0 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

// Whether an entry holds a control character beyond the separators of its layout: a context
// ends at 0x04 and plural forms are parted by NULs, in the source and its translations.
bool EntryHoldsControl(std::string_view original, std::string_view translation) {
  const std::string_view nul("\0", 1);
  const bool plural = original.find('\0') != std::string_view::npos;
  return HoldsControl(original, std::string_view("\x04\0", 2)) ||
         HoldsControl(translation, plural ? nul : std::string_view());
}

std::optional<MessageCatalogue>& ChosenCatalogue() {
  static std::optional<MessageCatalogue> catalogue;
  return catalogue;
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::Parse(std::string_view bytes,
                                                        std::string& error) {
  const std::optional<bool> big_endian = BigEndian(bytes);
  if (!big_endian || bytes.size() < kHeaderSize) {
    error = "not a compiled message catalogue";
    return std::nullopt;
  }
  const MoWords words(bytes, *big_endian);
  std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
  words.Word(4, revision);
  words.Word(8, count);
  words.Word(12, originals);
  words.Word(16, translations);
  if ((revision >> 16) != 0) {
    error = "an unknown revision of the catalogue format";
    return std::nullopt;
  }
  MessageCatalogue catalogue;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view original, translation;
    if (!words.String(originals, i, original) || !words.String(translations, i, translation)) {
      error = "the catalogue is damaged";
      return std::nullopt;
    }
    if (!IsUtf8(original) || !IsUtf8(translation)) {
      error = "the catalogue has text that is not well-formed UTF-8";
      return std::nullopt;
    }
    if (EntryHoldsControl(original, translation)) {
      error = "the catalogue has control characters in its texts";
      return std::nullopt;
    }
    // The header has an empty source text; a context comes before a 0x04, plural forms after a
    // NUL: none of them is one of the program's texts.
    if (original.empty()) {
      catalogue.header_ = translation;
      continue;
    }
    if (original.find_first_of(std::string_view("\x04\0", 2)) != std::string_view::npos) continue;
    catalogue.messages_.insert_or_assign(std::string(original), std::string(translation));
  }
  return catalogue;
}

std::optional<MessageCatalogue> MessageCatalogue::Read(const std::string& path,
                                                       std::string& error) {
  const std::optional<std::string> bytes = ReadRegularFile(path, kLargestCatalogue, error);
  if (!bytes) return std::nullopt;
  return Parse(*bytes, error);
}

std::optional<std::string_view> MessageCatalogue::Find(std::string_view utf8) const {
  const auto found = messages_.find(utf8);
  if (found == messages_.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::string MessageCatalogue::HeaderField(std::string_view name) const {
  const std::string_view blanks = " \t";
  for (std::string_view rest = header_; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':') {
      continue;
    }
    line.remove_prefix(name.size() + 1);
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(line.substr(first, line.find_last_not_of(blanks) - first + 1));
  }
  return {};
}

void UseMessages(std::optional<MessageCatalogue> catalogue) {
  ChosenCatalogue() = std::move(catalogue);
}

std::string_view Translated(std::string_view utf8) {
  const std::optional<MessageCatalogue>& catalogue = ChosenCatalogue();
  if (!catalogue) return utf8;
  return catalogue->Find(utf8).value_or(utf8);
}

std::string Filled(std::string text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
    text.replace(at, placeholder.size(), value);
    at += value.size();
  }
  return text;
}

}  // namespace fourier
