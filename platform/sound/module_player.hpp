// The terminal program's player: the sound module's, opened at the first sound asked for.
#pragma once

#include <memory>

#include "platform/sound/player.hpp"

namespace fourier {

// Opens the sound device of the module at the first Play; where there is none (no module, no
// device, as over SSH) it says so in one line on standard error and plays nothing, and the run
// goes on.
class ModuleSoundPlayer : public SoundPlayer {
 public:
  ModuleSoundPlayer();
  ~ModuleSoundPlayer() override;
  ModuleSoundPlayer(const ModuleSoundPlayer&) = delete;
  ModuleSoundPlayer& operator=(const ModuleSoundPlayer&) = delete;

  void Play(std::span<const std::int16_t> samples, int sample_rate) noexcept override;
  void Stop() noexcept override;
  void Finish() noexcept override;

 private:
  SoundPlayer* Device() noexcept;

  SoundPlayer* device_ = nullptr;  // made and deleted in the module
  bool tried_ = false;
};

}  // namespace fourier
