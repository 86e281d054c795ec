// The samples of a tone made of the series, by one rule that every build follows bit for bit.
//
// Sample j (j = 0 ... 66149) of the sound of a function v at HZ hertz:
//   phase  = (j * HZ mod 44100) / 44100, in extended precision (HZ whole, so the phase repeats
//            exactly after every 44100 / gcd(HZ, 44100) samples);
//   x      = -l + (2 * l) * phase, rounded to Real (Real::Store);
//   value  = v(x): PartialSum(x, min(k, HighestAudibleOrder(HZ))) or TargetValue(x);
//   fade   = j / 441 for the first 441 samples, (66149 - j) / 441 for the last 441, else 1;
//   sample = (value * 26214) * fade, rounded to the nearest integer with ties to even, in
//            extended precision, and saturated to -32768 ... 32767.
// Every step is one correctly rounded operation of the x87 format, which the emulation gives
// bit for bit too, so the x87, emulated, aarch64, Windows and page builds make the same samples.
#include "analysis/sound.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace fourier {
namespace {

// The nearest integer, ties to even, of a value within the 16-bit range.
std::int32_t RoundedToEven(Extended value) {
#if FOURIER_X87_EXTENDED
  return static_cast<std::int32_t>(std::nearbyintl(value));  // the default mode: ties to even
#else
  std::int32_t rounded = 0;
  value.RoundToInt32(rounded);
  return rounded;
#endif
}

std::int16_t Sample(Real value, int j) {
  Extended fade = 1;
  if (j < kFadeSamples) {
    fade = static_cast<Extended>(j) / static_cast<Extended>(kFadeSamples);
  } else if (j > kSoundSamples - 1 - kFadeSamples) {
    fade = static_cast<Extended>(kSoundSamples - 1 - j) / static_cast<Extended>(kFadeSamples);
  }
  Extended scaled = value.value() * static_cast<Extended>(kSampleScale) * fade;
  // Saturated before rounding: the bounds are whole, so it is the same as after.
  scaled = std::clamp(scaled, static_cast<Extended>(-32768), static_cast<Extended>(32767));
  return static_cast<std::int16_t>(RoundedToEven(scaled));
}

// The sound of v(x) for the function `value_at` of the rounded point x.
template <typename ValueAt>
std::vector<std::int16_t> Sound(const SeriesSetup& setup, int tone_hz, ValueAt value_at) {
  // The phases repeat after `period` samples: each distinct point is evaluated once.
  const int period = kSampleRate / std::gcd(tone_hz, kSampleRate);
  const Extended two_l = setup.l.value() * static_cast<Extended>(2);
  std::vector<Real> values(static_cast<std::size_t>(std::min(period, kSoundSamples)));
  for (std::size_t j = 0; j < values.size(); ++j) {
    const std::int64_t turn = static_cast<std::int64_t>(j) * tone_hz % kSampleRate;
    const Extended phase = static_cast<Extended>(turn) / static_cast<Extended>(kSampleRate);
    values[j] = value_at(Real::Store(-setup.l.value() + two_l * phase));
  }
  std::vector<std::int16_t> samples(kSoundSamples);
  for (int j = 0; j < kSoundSamples; ++j) {
    samples[static_cast<std::size_t>(j)] = Sample(values[static_cast<std::size_t>(j % period)], j);
  }
  return samples;
}

}  // namespace

int HighestAudibleOrder(int tone_hz) {
  return (kSampleRate / 2 - 1) / tone_hz;
}

std::vector<std::int16_t> OrderSound(const SeriesSetup& setup, int k, int tone_hz) {
  const auto order = static_cast<std::int16_t>(std::min(k, HighestAudibleOrder(tone_hz)));
  return Sound(setup, tone_hz, [&](Real x) { return PartialSum(setup, x, order); });
}

std::vector<std::int16_t> FunctionSound(const SeriesSetup& setup, int tone_hz) {
  return Sound(setup, tone_hz, [](Real x) { return TargetValue(x); });
}

}  // namespace fourier
