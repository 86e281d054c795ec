// Reads a console font (PSF1 or PSF2, at most 8 pixels wide) as the tests check the glyph tables
// against it: each glyph's rows and the glyph each character of its Unicode table names.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_console/utf8.hpp"

namespace fourier::testing {

struct PsfFont {
  int height = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // a byte a row, the leftmost pixel the top bit
  std::map<char32_t, std::size_t> glyph_of;       // the first glyph the table gives a character

  // The rows of a character's glyph; nullopt when the table names none.
  std::optional<std::vector<std::uint8_t>> GlyphOf(char32_t code_point) const {
    const auto found = glyph_of.find(code_point);
    if (found == glyph_of.end()) return std::nullopt;
    return glyphs[found->second];
  }
};

inline std::uint32_t PsfNumberAt(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

inline void ReadPsfGlyphs(std::string_view bytes, std::size_t at, std::size_t count, int height,
                          PsfFont& font) {
  font.height = height;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    const auto rows = bytes.substr(at + glyph * static_cast<std::size_t>(height),
                                   static_cast<std::size_t>(height));
    font.glyphs.emplace_back(rows.begin(), rows.end());
  }
}

// PSF1: a 4-byte header, 256 or 512 glyphs, then for each glyph its UCS-2 characters up to
// FFFF (FFFE starts the sequences of several characters, which no single one matches).
inline std::optional<PsfFont> ReadPsf1(std::string_view bytes) {
  const auto mode = static_cast<unsigned char>(bytes[2]);
  const int height = static_cast<unsigned char>(bytes[3]);
  const std::size_t count = (mode & 1) ? 512 : 256;
  const std::size_t table = 4 + count * static_cast<std::size_t>(height);
  if (!(mode & 2) || bytes.size() < table) return std::nullopt;
  PsfFont font;
  ReadPsfGlyphs(bytes, 4, count, height, font);
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = table; at + 1 < bytes.size() && glyph < count; at += 2) {
    const char32_t code = PsfNumberAt(bytes, at, 2);
    if (code == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (code == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      font.glyph_of.try_emplace(code, glyph);
    }
  }
  return font;
}

// PSF2: a header of eight 32-bit numbers (magic, version, header size, flags, glyph count, bytes
// a glyph, height, width), the glyphs, then for each glyph its characters in UTF-8 up to FF (FE
// starts the sequences).
inline std::optional<PsfFont> ReadPsf2(std::string_view bytes) {
  if (bytes.size() < 32) return std::nullopt;
  const std::size_t header = PsfNumberAt(bytes, 8, 4);
  const bool has_table = PsfNumberAt(bytes, 12, 4) & 1;
  const std::size_t count = PsfNumberAt(bytes, 16, 4);
  const std::size_t glyph_size = PsfNumberAt(bytes, 20, 4);
  const int height = static_cast<int>(PsfNumberAt(bytes, 24, 4));
  const std::size_t width = PsfNumberAt(bytes, 28, 4);
  const std::size_t table = header + count * glyph_size;
  if (!has_table || width > 8 || glyph_size != static_cast<std::size_t>(height) ||
      bytes.size() < table) {
    return std::nullopt;
  }
  PsfFont font;
  ReadPsfGlyphs(bytes, header, count, height, font);
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = table; at < bytes.size() && glyph < count;) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0xFF || byte == 0xFE) {
      glyph += byte == 0xFF;
      in_sequence = byte == 0xFE;
      ++at;
      continue;
    }
    const auto character = DecodeUtf8(bytes, at);
    if (character.length == 0) return std::nullopt;
    if (!in_sequence) font.glyph_of.try_emplace(character.code_point, glyph);
    at += character.length;
  }
  return font;
}

// The font in the file (uncompressed); nullopt when it is no PSF font with a Unicode table.
inline std::optional<PsfFont> ReadPsfFont(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  if (bytes.size() >= 4 && bytes.compare(0, 2, "\x36\x04") == 0) return ReadPsf1(bytes);
  if (bytes.size() >= 4 && bytes.compare(0, 4, "\x72\xB5\x4A\x86") == 0) return ReadPsf2(bytes);
  return std::nullopt;
}

}  // namespace fourier::testing
