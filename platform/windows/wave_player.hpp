// The sounds in fourier.exe: a WAV file played from memory by Windows' own winmm (PlaySound).
#pragma once

#include <cstdint>
#include <string>

namespace fourier {

// Plays one WAV file at a time in the background.
class WavePlayer {
 public:
  WavePlayer() = default;
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Whether the system has a device to play sounds on.
  static bool DeviceThere();
  // Stops what plays and starts the file (kept until it is stopped or replaced), lasting
  // duration_ms; false when it cannot be played.
  bool Play(std::string wav, std::uint64_t duration_ms);
  void Stop();
  // Waits until the file has played to its end.
  void Finish();

 private:
  std::string wav_;
  std::uint64_t ends_at_ms_ = 0;  // GetTickCount64's time of the end
};

}  // namespace fourier
