// The sounds as WAV files: 16-bit mono PCM in a RIFF/WAVE container, written as the pictures are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fourier {

// The bytes of a WAV file holding the samples (mono, 16-bit, little-endian) at the rate.
std::string WavBytes(std::span<const std::int16_t> samples, int sample_rate);

// "sound-K.wav" for the picture named "K", "explore-K" or "spectrum-K" (one order's sound), and
// "sound-all.wav" for "all".
std::string SoundFileName(std::string_view order_name);

// Writes the samples as a WAV file at the path: a new file beside it renamed into place (never
// through a link); false with the message, which names the sound, when that fails.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sample_rate,
              std::string& error);

}  // namespace fourier
