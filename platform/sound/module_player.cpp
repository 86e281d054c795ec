// The sound module's player, opened when the first sound is played.
#include "platform/sound/module_player.hpp"

#include <cstdio>

#if FOURIER_WITH_SOUND_MODULE
#include "platform/sound/sound_module.hpp"
#endif

namespace fourier {

ModuleSoundPlayer::ModuleSoundPlayer() = default;

ModuleSoundPlayer::~ModuleSoundPlayer() {
  delete device_;
}

SoundPlayer* ModuleSoundPlayer::Device() noexcept {
  if (tried_) return device_;
  tried_ = true;
#if FOURIER_WITH_SOUND_MODULE
  // ModuleEntry tells on standard error why a module it cannot load is missing.
  auto* open = LoadEntry<decltype(FourierOpenSoundDevice)>(kSoundModule, "FourierOpenSoundDevice");
  if (open == nullptr) return nullptr;
  char why_not[256] = "";
  device_ = open(why_not, sizeof why_not);
  if (device_ == nullptr) std::fprintf(stderr, "fourier: no sound device: %s\n", why_not);
#else
  std::fputs("fourier: no sound device: this build plays no sounds\n", stderr);
#endif
  return device_;
}

void ModuleSoundPlayer::Play(std::span<const std::int16_t> samples, int sample_rate) noexcept {
  if (SoundPlayer* device = Device()) device->Play(samples, sample_rate);
}

void ModuleSoundPlayer::Stop() noexcept {
  if (device_ != nullptr) device_->Stop();
}

void ModuleSoundPlayer::Finish() noexcept {
  if (device_ != nullptr) device_->Finish();
}

}  // namespace fourier
