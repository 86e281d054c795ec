// The entry of the sound module, which plays the sounds through SDL2's audio, so that the program
// itself links no SDL2 and a run that plays nothing loads none of it. What crosses: a player
// whose every call is noexcept, and a reason written into the caller's buffer.
#pragma once

#include <cstddef>

#include "platform/graphics/modules.hpp"
#include "platform/sound/player.hpp"

// A new player on the default sound device, or null with the reason in `why_not` (a string of
// at most `size` bytes with its terminating zero) when there is none. The caller owns it.
FOURIER_MODULE_ENTRY fourier::SoundPlayer* FourierOpenSoundDevice(char* why_not,
                                                                  std::size_t size) noexcept;

namespace fourier {
inline constexpr const char* kSoundModule = "fourier-sound.so";
}  // namespace fourier
