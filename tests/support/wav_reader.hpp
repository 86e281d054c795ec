// Reads back a WAV file as the tests check it: its format fields and its 16-bit samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fourier::testing {

struct WavFile {
  int format = 0;  // 1: PCM
  int channels = 0;
  int sample_rate = 0;
  int byte_rate = 0;
  int block_align = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

inline std::uint32_t LittleEndianAt(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The file's fields and samples; nullopt when it is not a RIFF/WAVE file with a "fmt " and a
// "data" chunk whose sizes fit the file.
inline std::optional<WavFile> ReadWav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  if (LittleEndianAt(bytes, 4, 4) != bytes.size() - 8) return std::nullopt;
  WavFile wav;
  bool format_seen = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = LittleEndianAt(bytes, at + 4, 4);
    at += 8;
    if (size > bytes.size() - at) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      wav.format = static_cast<int>(LittleEndianAt(bytes, at, 2));
      wav.channels = static_cast<int>(LittleEndianAt(bytes, at + 2, 2));
      wav.sample_rate = static_cast<int>(LittleEndianAt(bytes, at + 4, 4));
      wav.byte_rate = static_cast<int>(LittleEndianAt(bytes, at + 8, 4));
      wav.block_align = static_cast<int>(LittleEndianAt(bytes, at + 12, 2));
      wav.bits = static_cast<int>(LittleEndianAt(bytes, at + 14, 2));
      format_seen = true;
    } else if (id == "data" && format_seen) {
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(LittleEndianAt(bytes, at + i, 2)));
      }
      return wav;
    }
    at += size + (size & 1);
  }
  return std::nullopt;
}

// Raw 16-bit little-endian samples, as SDL's disk driver writes them.
inline std::vector<std::int16_t> RawSamples(std::string_view bytes) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(LittleEndianAt(bytes, i, 2)));
  }
  return samples;
}

}  // namespace fourier::testing
