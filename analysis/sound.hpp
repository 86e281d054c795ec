// The sound of the series: one order's partial sum, or the step function itself, as 1.5 s of a
// tone, the same samples on every build.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/series.hpp"

namespace fourier {

inline constexpr int kSampleRate = 44100;    // samples a second
inline constexpr int kSoundSamples = 66150;  // 1.5 s
inline constexpr int kFadeSamples = 441;     // 10 ms of fade at each end
inline constexpr int kSampleScale = 26214;   // S_100 of the step, about 1.18, stays in 16 bits
inline constexpr int kDefaultToneHz = 220;   // one period 2l of the series per cycle
inline constexpr int kLowestToneHz = 50;
inline constexpr int kHighestToneHz = 2000;

// The highest harmonic whose frequency k * tone_hz stays below half the sample rate; the sound
// of a higher order leaves the harmonics above it out.
int HighestAudibleOrder(int tone_hz);

// The sound of S_k at a tone of tone_hz (kLowestToneHz ... kHighestToneHz), by the rule of
// sound.cpp, with the harmonics above HighestAudibleOrder left out.
std::vector<std::int16_t> OrderSound(const SeriesSetup& setup, int k, int tone_hz);

// The sound of the step function itself by the same rule (its jumps alias a little, as any
// sampled jump does).
std::vector<std::int16_t> FunctionSound(const SeriesSetup& setup, int tone_hz);

}  // namespace fourier
