// PlaySound of a WAV file in memory, asynchronously, stopped by playing nothing.
#include "platform/windows/wave_player.hpp"

#include <windows.h>

#include <mmsystem.h>

#include <utility>

namespace fourier {

WavePlayer::~WavePlayer() {
  Stop();
}

bool WavePlayer::DeviceThere() {
  return waveOutGetNumDevs() > 0;
}

bool WavePlayer::Play(std::string wav, std::uint64_t duration_ms) {
  Stop();  // before the bytes it may still be reading are replaced
  wav_ = std::move(wav);
  if (!PlaySoundA(wav_.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) return false;
  ends_at_ms_ = GetTickCount64() + duration_ms;
  return true;
}

void WavePlayer::Stop() {
  if (ends_at_ms_ == 0) return;
  PlaySoundA(nullptr, nullptr, 0);
  ends_at_ms_ = 0;
}

void WavePlayer::Finish() {
  if (ends_at_ms_ == 0) return;
  const std::uint64_t now = GetTickCount64();
  if (now < ends_at_ms_) Sleep(static_cast<DWORD>(ends_at_ms_ - now));
  Stop();
}

}  // namespace fourier
