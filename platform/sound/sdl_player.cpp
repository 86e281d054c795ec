// The sound module: a player on SDL2's audio, the samples queued on the default device.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/sound/sound_module.hpp"

namespace fourier {
namespace {

constexpr Uint16 kBufferFrames = 2048;

class SdlPlayer : public SoundPlayer {
 public:
  SdlPlayer(SDL_AudioDeviceID device, int rate) : device_(device), rate_(rate) {}
  ~SdlPlayer() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlPlayer(const SdlPlayer&) = delete;
  SdlPlayer& operator=(const SdlPlayer&) = delete;

  void Play(std::span<const std::int16_t> samples, int sample_rate) noexcept override {
    Stop();
    if (sample_rate != rate_) return;  // the device was opened at the one rate of the sounds
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    SDL_PauseAudioDevice(device_, 0);
  }

  void Stop() noexcept override {
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
  }

  void Finish() noexcept override {
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return;
    while (SDL_GetQueuedAudioSize(device_) > 0) SDL_Delay(10);
    // The last buffer taken from the queue is still on its way to the device.
    SDL_Delay(1000 * kBufferFrames / rate_ + 10);
    SDL_PauseAudioDevice(device_, 1);
  }

 private:
  SDL_AudioDeviceID device_;
  int rate_;
};

// Standard error sent to /dev/null while it lives: the sound libraries write their own lines
// while the devices are tried (ALSA's, a dozen of them where there is no card), and the program
// says what matters in one.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// The default device, opened for the sounds' samples; 0 when there is none.
SDL_AudioDeviceID OpenDevice(int rate) {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  // No changes allowed: SDL converts to what the device takes.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device;
}

void TellWhy(char* why_not, std::size_t size, const char* reason) {
  if (size == 0) return;
  const std::size_t length = std::min(std::strlen(reason), size - 1);
  std::memcpy(why_not, reason, length);
  why_not[length] = '\0';
}

}  // namespace
}  // namespace fourier

FOURIER_MODULE_ENTRY fourier::SoundPlayer* FourierOpenSoundDevice(char* why_not,
                                                                  std::size_t size) noexcept {
  using namespace fourier;
  constexpr int kRate = 44100;
  const SDL_AudioDeviceID device = OpenDevice(kRate);
  if (device == 0) {
    TellWhy(why_not, size, SDL_GetError());
    return nullptr;
  }
  try {
    return new SdlPlayer(device, kRate);
  } catch (...) {  // nothing thrown leaves the module
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    TellWhy(why_not, size, "too little memory");
    return nullptr;
  }
}
