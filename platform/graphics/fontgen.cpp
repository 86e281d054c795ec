// Build-time tool: turns PSF1 console fonts with Unicode tables into the program's glyph tables
// (the 8x8 and 8x14 glyphs of code page 866, and every character the fonts have, sorted by code
// point), and fails when a message catalogue holds a character that no font has a glyph for.
//
// Usage: fontgen OUTPUT.cpp --8x8 FONT.psf... --8x14 FONT.psf... [--catalogues FILE.po...]
//
// Each list of fonts is in order of preference: a character's glyph is that of the first font that
// has it. The characters are those of the 8x14 fonts; where no 8x8 font has a character's glyph
// right, its 8x8 glyph is made from its 8x14 one by leaving out rows.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"

namespace {

using Bitmap = std::vector<std::uint8_t>;

// One console font: its glyphs' bitmaps, a row a byte, and the glyph of each character its
// Unicode table names.
struct ConsoleFont {
  std::string path;
  int height = 0;
  std::vector<Bitmap> glyphs;
  std::map<char32_t, std::size_t> glyph_of;
};

constexpr unsigned char kPsf1Magic[2] = {0x36, 0x04};
constexpr unsigned char kPsf1Mode512 = 0x01;
constexpr unsigned char kPsf1ModeHasTable = 0x02;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The Unicode table: for each glyph, 16-bit characters up to 0xFFFF; 0xFFFE starts sequences,
// which a single character never matches.
void ReadUnicodeTable(const std::string& bytes, std::size_t at, ConsoleFont& font) {
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (; at + 1 < bytes.size() && glyph < font.glyphs.size(); at += 2) {
    const auto code = static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) |
                                            (static_cast<unsigned char>(bytes[at + 1]) << 8));
    if (code == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (code == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      font.glyph_of.emplace(code, glyph);
    }
  }
}

ConsoleFont ReadPsf1(const std::string& path, int height) {
  const std::string bytes = ReadFile(path);
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != kPsf1Magic[0] || byte(1) != kPsf1Magic[1] ||
      byte(3) != height || !(byte(2) & kPsf1ModeHasTable)) {
    Fail(path + " is not a PSF1 font of height " + std::to_string(height) +
         " with a Unicode table");
  }
  ConsoleFont font{path, height, {}, {}};
  const std::size_t count = (byte(2) & kPsf1Mode512) ? 512 : 256;
  const std::size_t table = 4 + count * height;
  if (bytes.size() < table) Fail(path + " is cut short");
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    const auto* rows = reinterpret_cast<const std::uint8_t*>(bytes.data() + 4 + glyph * height);
    font.glyphs.emplace_back(rows, rows + height);
  }
  ReadUnicodeTable(bytes, table, font);
  return font;
}

bool IsGreek(char32_t code_point) {
  return code_point >= 0x370 && code_point <= 0x3FF;
}
bool IsAsciiLetter(char32_t code_point) {
  return (code_point >= 'A' && code_point <= 'Z') || (code_point >= 'a' && code_point <= 'z');
}

// Leaves out the glyphs of the 8x8 fonts that the fonts give to a Greek letter and to no Latin
// one: Debian's VGA8 fonts hold other characters' bitmaps there (code page 437's box drawings,
// blocks and signs: their Γ is a ├, their ά a ▄), and so do the Cyrillic letters that share them
// (Г, П, Ф). The Greek capitals drawn as Latin ones (Α, Β, Ε, ...) keep the Latin glyph.
void LeaveOutMisdrawnGreek(ConsoleFont& font) {
  std::map<std::size_t, std::pair<bool, bool>> greek_and_latin;
  for (const auto& [code_point, glyph] : font.glyph_of) {
    auto& [greek, latin] = greek_and_latin[glyph];
    greek |= IsGreek(code_point);
    latin |= IsAsciiLetter(code_point);
  }
  std::erase_if(font.glyph_of, [&](const auto& entry) {
    const auto [greek, latin] = greek_and_latin[entry.second];
    return greek && !latin;
  });
}

// Control characters have no glyph, whatever a font's table says.
bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// The glyph of the first font that has the character.
std::optional<Bitmap> FirstGlyph(const std::vector<ConsoleFont>& fonts, char32_t code_point) {
  for (const auto& font : fonts) {
    const auto found = font.glyph_of.find(code_point);
    if (found != font.glyph_of.end()) return font.glyphs[found->second];
  }
  return std::nullopt;
}

// The rows left when rows are taken out, one at a time, each the least different from the row above
// it: repeated rows go first (the stems), the outline's turns stay.
Bitmap Squeezed(Bitmap rows, std::size_t count) {
  while (rows.size() > count) {
    std::size_t least = 1;
    for (std::size_t row = 2; row < rows.size(); ++row) {
      if (std::popcount(static_cast<unsigned>(rows[row] ^ rows[row - 1])) <
          std::popcount(static_cast<unsigned>(rows[least] ^ rows[least - 1]))) {
        least = row;
      }
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(least));
  }
  return rows;
}

// The rows from `from` up to `to` that have ink, in their order.
Bitmap InkedRows(const Bitmap& glyph, std::size_t from, std::size_t to) {
  Bitmap rows;
  for (std::size_t row = from; row < to; ++row) {
    if (glyph[row] != 0) rows.push_back(glyph[row]);
  }
  return rows;
}

// The 8x8 form of an 8x14 glyph, its baseline (row 11) on row 6 as the 8x8 font has it. A small
// letter (nothing above row 5, or its accents above a blank row 5) keeps five rows of its body, on
// rows 2 to 6, and two of its accents above; any other keeps seven rows from its top down to the
// baseline. The descender is the glyph's lowest row.
Bitmap Reduced8x14(const Bitmap& glyph) {
  Bitmap reduced(8, 0);
  const auto place = [&](const Bitmap& rows, std::size_t last) {
    std::copy(rows.begin(), rows.end(),
              reduced.begin() + static_cast<std::ptrdiff_t>(last + 1 - rows.size()));
  };
  const Bitmap above = InkedRows(glyph, 0, 5);
  const Bitmap body = InkedRows(glyph, 6, 12);
  if (above.empty() || (glyph[5] == 0 && !body.empty())) {
    place(Squeezed(above, 2), 1);
    const auto top = glyph[5] == 0 ? glyph.begin() + 6 : glyph.begin() + 5;
    place(Squeezed(Bitmap(top, glyph.begin() + 12), 5), 6);
  } else {
    const auto top =
        std::find_if(glyph.begin(), glyph.begin() + 12, [](auto row) { return row != 0; });
    place(Squeezed(Bitmap(top, glyph.begin() + 12), 7), 6);
  }
  reduced[7] = glyph[13] != 0 ? glyph[13] : glyph[12];
  return reduced;
}

// Every character the fonts have, with its glyph in each size.
struct GlyphSet {
  std::map<char32_t, Bitmap> glyph8x8;
  std::map<char32_t, Bitmap> glyph8x14;
};

GlyphSet ChooseGlyphs(const std::vector<ConsoleFont>& fonts8x8,
                      const std::vector<ConsoleFont>& fonts8x14) {
  std::set<char32_t> characters;
  for (const auto& font : fonts8x14) {
    for (const auto& entry : font.glyph_of) {
      if (!IsControl(entry.first)) characters.insert(entry.first);
    }
  }
  GlyphSet set;
  for (const char32_t code_point : characters) {
    const Bitmap tall = *FirstGlyph(fonts8x14, code_point);
    set.glyph8x14.emplace(code_point, tall);
    set.glyph8x8.emplace(code_point, FirstGlyph(fonts8x8, code_point).value_or(Reduced8x14(tall)));
  }
  return set;
}

// The character each code page 866 byte shows on the screen (0 for the control characters).
char32_t ShownCharacterOfCp866(int byte) {
  if (byte == 0x7F) return 0x2302;  // the PC shows a house where ASCII has DEL
  return byte < 0x20 ? 0 : fourier::UnicodeOfCp866(static_cast<unsigned char>(byte));
}

// --- The message catalogues ---

// One translated message: its source text and its translation, as the catalogue spells them.
struct Message {
  int line = 0;
  std::string context;
  std::string msgid;
  std::string msgstr;
};

// The text of a quoted PO string, its escapes resolved.
std::string Unquoted(std::string_view quoted) {
  const auto first = quoted.find('"');
  const auto last = quoted.rfind('"');
  std::string text;
  for (auto at = first + 1; at < last; ++at) {
    if (quoted[at] != '\\' || at + 1 >= last) {
      text += quoted[at];
      continue;
    }
    const char escaped = quoted[++at];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
  }
  return text;
}

// The messages of a catalogue (comments, obsolete entries and the header left out).
std::vector<Message> ReadCatalogue(const std::string& path) {
  std::ifstream file(path);
  if (!file) Fail("cannot read " + path);
  std::vector<Message> messages;
  std::string line;
  std::string* field = nullptr;
  std::string context;  // of the entry whose msgid comes next
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("msgctxt ", 0) == 0) {
      context = Unquoted(line);
      field = &context;
    } else if (line.rfind("msgid ", 0) == 0) {
      messages.push_back({number, std::exchange(context, {}), Unquoted(line), {}});
      field = &messages.back().msgid;
    } else if (line.rfind("msgstr", 0) == 0 && !messages.empty()) {
      if (messages.back().msgstr.empty()) messages.back().line = number;
      field = &messages.back().msgstr;
      *field += Unquoted(line);
    } else if (line.rfind('"', 0) == 0 && field != nullptr) {
      *field += Unquoted(line);
    } else {
      field = nullptr;  // a comment, msgid_plural, a blank line
    }
  }
  // The page's own texts are set in the browser's fonts, never on the pictures.
  std::erase_if(messages, [](const Message& message) {
    return message.msgid.empty() || message.context == "page";
  });
  return messages;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// Every character of a catalogue's translations but the line end has a glyph; prints each one that
// has none and says whether all had.
bool CatalogueHasGlyphs(const std::string& path, const GlyphSet& glyphs) {
  bool all = true;
  for (const Message& message : ReadCatalogue(path)) {
    const std::string_view text = message.msgstr;
    for (std::size_t at = 0; at < text.size();) {
      const auto character = fourier::DecodeUtf8(text, at);
      if (character.length == 0) {
        std::fprintf(stderr, "fontgen: %s:%d: the message \"%s\" is no well-formed UTF-8\n",
                     path.c_str(), message.line, message.msgid.c_str());
        all = false;
        break;
      }
      if (character.code_point != '\n' && !glyphs.glyph8x8.contains(character.code_point)) {
        std::fprintf(stderr,
                     "fontgen: %s:%d: %s \"%s\" has no glyph in the fonts, in the message \"%s\"\n",
                     path.c_str(), message.line, CodePointName(character.code_point).c_str(),
                     std::string(text.substr(at, character.length)).c_str(), message.msgid.c_str());
        all = false;
      }
      at += character.length;
    }
  }
  return all;
}

// --- The generated source ---

void WriteRows(std::FILE* out, const Bitmap& glyph) {
  std::fprintf(out, "{{");
  for (std::size_t row = 0; row < glyph.size(); ++row) {
    std::fprintf(out, "0x%02X%s", glyph[row], row + 1 < glyph.size() ? ", " : "");
  }
  std::fprintf(out, "}}");
}

void WriteCp866Table(std::FILE* out, const char* name, int height,
                     const std::map<char32_t, Bitmap>& glyphs) {
  std::fprintf(out, "const Glyphs<%d> %s = {{\n", height, name);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t shown = ShownCharacterOfCp866(byte);
    const auto found = glyphs.find(shown);
    if (shown != 0 && found == glyphs.end()) {
      Fail("the fonts lack " + CodePointName(shown) + " of code page 866");
    }
    std::fprintf(out, "    ");
    WriteRows(out,
              found == glyphs.end() ? Bitmap(static_cast<std::size_t>(height)) : found->second);
    std::fprintf(out, ",  // 0x%02X\n", byte);
  }
  std::fprintf(out, "}};\n\n");
}

void WriteIndexGlyphs(std::FILE* out, const char* name, int height,
                      const std::map<char32_t, Bitmap>& glyphs) {
  std::fprintf(out, "constexpr Glyph<%d> k%sData[] = {\n", height, name);
  for (const auto& [code_point, glyph] : glyphs) {
    std::fprintf(out, "    ");
    WriteRows(out, glyph);
    std::fprintf(out, ",  // %s\n", CodePointName(code_point).c_str());
  }
  std::fprintf(out, "};\nconst std::span<const Glyph<%d>> k%s(k%sData);\n\n", height, name, name);
}

void WriteSource(const std::string& path, const GlyphSet& glyphs) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) Fail("cannot write " + path);
  std::fprintf(out, "// Generated at build time by fontgen from the console fonts; do not edit.\n");
  std::fprintf(out, "#include \"platform/graphics/font.hpp\"\n");
  std::fprintf(out, "#include \"platform/graphics/glyph_index.hpp\"\n\nnamespace fourier {\n\n");
  WriteCp866Table(out, "kFont8x8", 8, glyphs.glyph8x8);
  WriteCp866Table(out, "kFont8x14", 14, glyphs.glyph8x14);
  std::fprintf(out, "namespace glyph_index {\n\nconstexpr char32_t kCodePointsData[] = {\n");
  for (const auto& entry : glyphs.glyph8x8) {
    std::fprintf(out, "    0x%04X,\n", static_cast<unsigned>(entry.first));
  }
  std::fprintf(out, "};\nconst std::span<const char32_t> kCodePoints(kCodePointsData);\n\n");
  WriteIndexGlyphs(out, "Glyphs8x8", 8, glyphs.glyph8x8);
  WriteIndexGlyphs(out, "Glyphs8x14", 14, glyphs.glyph8x14);
  std::fprintf(out, "}  // namespace glyph_index\n\n}  // namespace fourier\n");
  if (std::fclose(out) != 0) Fail("cannot write " + path);
}

// The command line: the output, then lists each after its option.
struct Arguments {
  std::string output;
  std::vector<std::string> fonts8x8, fonts8x14, catalogues;
};

Arguments ParseArguments(int argc, char** argv) {
  if (argc < 2) Fail("usage: fontgen OUTPUT.cpp --8x8 FONT... --8x14 FONT... [--catalogues PO...]");
  Arguments arguments{argv[1], {}, {}, {}};
  std::vector<std::string>* list = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--8x8") {
      list = &arguments.fonts8x8;
    } else if (argument == "--8x14") {
      list = &arguments.fonts8x14;
    } else if (argument == "--catalogues") {
      list = &arguments.catalogues;
    } else if (list == nullptr) {
      Fail("unknown argument " + std::string(argument));
    } else {
      list->emplace_back(argument);
    }
  }
  if (arguments.fonts8x8.empty() || arguments.fonts8x14.empty()) Fail("no fonts given");
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = ParseArguments(argc, argv);
  std::vector<ConsoleFont> fonts8x8, fonts8x14;
  for (const auto& path : arguments.fonts8x8) {
    fonts8x8.push_back(ReadPsf1(path, 8));
    LeaveOutMisdrawnGreek(fonts8x8.back());
  }
  for (const auto& path : arguments.fonts8x14) fonts8x14.push_back(ReadPsf1(path, 14));
  const GlyphSet glyphs = ChooseGlyphs(fonts8x8, fonts8x14);
  bool all = true;
  for (const auto& path : arguments.catalogues) all &= CatalogueHasGlyphs(path, glyphs);
  if (!all) Fail("the catalogues named above hold characters the fonts cannot draw");
  WriteSource(arguments.output, glyphs);
  return 0;
}
