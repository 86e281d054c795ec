// What plays a sound: a device that takes the samples and plays them while the program goes on.
#pragma once

#include <cstdint>
#include <span>

namespace fourier {

// Plays one sound at a time, in the background. Nothing it does throws.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the samples (mono, 16-bit, at sample_rate) and returns while they play; a sound still
  // playing stops first. The player keeps its own copy.
  virtual void Play(std::span<const std::int16_t> samples, int sample_rate) noexcept = 0;
  // Stops the sound now, if one is playing.
  virtual void Stop() noexcept = 0;
  // Waits until the sound has played to its end (at once when none plays).
  virtual void Finish() noexcept = 0;
};

}  // namespace fourier
