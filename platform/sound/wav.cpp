// The RIFF/WAVE bytes of the samples, and the file they are saved in.
#include "platform/sound/wav.hpp"

#include <optional>

#include "platform/files/files.hpp"
#include "platform/text_console/quoted.hpp"

namespace fourier {
namespace {

// The lowest byte goes first whatever the host's byte order: 44100 (0xAC44) in four bytes becomes
// 44 AC 00 00. `size` may be at most 4, the width of `value`.
void AppendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendChunkHeader(std::string& bytes, std::string_view id, std::uint32_t size) {
  bytes += id;
  AppendLittleEndian(bytes, size, 4);
}

}  // namespace

std::string WavBytes(std::span<const std::int16_t> samples, int sample_rate) {
  constexpr std::uint32_t kChannels = 1;
  constexpr std::uint32_t kBytesPerSample = 2;
  constexpr std::uint32_t kFormatSize = 16;
  constexpr std::uint32_t kPcm = 1;
  const auto data_size = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  const auto rate = static_cast<std::uint32_t>(sample_rate);
  std::string bytes;
  // 44 is the length of all the headers: 12 bytes through "WAVE", 24 for the format chunk and 8
  // before the data.
  bytes.reserve(44 + data_size);
  // The RIFF size leaves out its own eight-byte header: 100 samples give 4 + 24 + 208 = 236 in a
  // file of 244 bytes.
  AppendChunkHeader(bytes, "RIFF", 4 + (8 + kFormatSize) + (8 + data_size));
  bytes += "WAVE";
  AppendChunkHeader(bytes, "fmt ", kFormatSize);
  AppendLittleEndian(bytes, kPcm, 2);
  AppendLittleEndian(bytes, kChannels, 2);
  AppendLittleEndian(bytes, rate, 4);
  AppendLittleEndian(bytes, rate * kChannels * kBytesPerSample, 4);  // bytes a second
  AppendLittleEndian(bytes, kChannels * kBytesPerSample, 2);         // bytes a frame
  AppendLittleEndian(bytes, 8 * kBytesPerSample, 2);                 // bits a sample
  // Two bytes a sample keep this size even, so no padding byte has to follow the data.
  AppendChunkHeader(bytes, "data", data_size);
  for (const std::int16_t sample : samples) {
    AppendLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
  }
  return bytes;
}

std::string SoundFileName(std::string_view order_name) {
  // Only the part through the first dash is dropped: "explore-3" gives "sound-3.wav", while a name
  // without a dash stays whole.
  const std::size_t dash = order_name.find('-');
  if (dash != std::string_view::npos) order_name.remove_prefix(dash + 1);
  return "sound-" + std::string(order_name) + ".wav";
}

bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sample_rate,
              std::string& error) {
  std::string reason;
  std::optional<ReplacingFile> file = ReplacingFile::Create(path, reason);
  // A failed Create skips Commit; `error` is left untouched on success.
  if (file && file->Commit(WavBytes(samples, sample_rate), reason)) return true;
  error = "cannot save the sound " + Quoted(path) + ": " + reason;
  return false;
}

}  // namespace fourier
