// The sample rule of the sounds, in process: the fades, the saturation, the tone's period, the
// harmonics left out at half the sample rate, and the step function's own sound.
#include "analysis/sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "series_fixture.hpp"

namespace fourier {
namespace {

TEST(HighestAudibleOrder, KeepsEveryHarmonicBelowHalfTheSampleRate) {
  struct Case {
    int tone_hz;
    int highest;
  };
  for (const Case& c : {Case{50, 440}, Case{220, 100}, Case{441, 49}, Case{450, 48}, Case{2000, 11},
                        Case{2005, 10}}) {
    SCOPED_TRACE(c.tone_hz);
    EXPECT_EQ(HighestAudibleOrder(c.tone_hz), c.highest);
    EXPECT_LT(c.highest * c.tone_hz, kSampleRate / 2);
    EXPECT_GE((c.highest + 1) * c.tone_hz, kSampleRate / 2);
  }
}

TEST(OrderSound, IsOneAndAHalfSecondsFromSilenceToSilenceAtTheTonesPeriod) {
  const SeriesSetup setup = testing::FilledSetup(1, 5);
  const std::vector<std::int16_t> sound = OrderSound(setup, 5, 220);
  ASSERT_EQ(sound.size(), static_cast<std::size_t>(kSoundSamples));
  EXPECT_EQ(sound.front(), 0);
  EXPECT_EQ(sound.back(), 0);
  // 220 Hz repeats after 2205 samples (11 cycles); between the fades a period is the same.
  for (int j = kFadeSamples; j + 2205 < kSoundSamples - kFadeSamples; j += 97) {
    EXPECT_EQ(sound[j], sound[j + 2205]) << j;
  }
}

TEST(OrderSound, SaturatesWhereTheSumLeavesTheSixteenBits) {
  SeriesSetup setup = testing::FilledSetup(1, 0);
  setup.a[0] = Real::Store(2);  // twice the full scale: every sample beyond the fades saturates
  std::vector<std::int16_t> sound = OrderSound(setup, 0, 220);
  EXPECT_EQ(sound[kFadeSamples * 2], 32767);
  EXPECT_EQ(*std::max_element(sound.begin(), sound.end()), 32767);
  setup.a[0] = Real::Store(-2);
  sound = OrderSound(setup, 0, 220);
  EXPECT_EQ(sound[kFadeSamples * 2], -32768);
  // Inside the fade-in, 2 * 26214 * j / 441 stays below 32767 up to j = 275.
  EXPECT_EQ(sound[100], -11888);  // 52428 * 100 / 441 = 11888.44...
}

TEST(OrderSound, TheConstantSeriesIsTheFadeAlone) {
  SeriesSetup setup = testing::FilledSetup(1, 0);
  setup.a[0] = Real::Store(1);
  const std::vector<std::int16_t> sound = OrderSound(setup, 0, 220);
  for (int j = 0; j < kSoundSamples; ++j) {
    const int from_end = kSoundSamples - 1 - j;
    const double fade = j < kFadeSamples          ? j / 441.0
                        : from_end < kFadeSamples ? from_end / 441.0
                                                  : 1.0;
    EXPECT_NEAR(sound[j], 26214 * fade, 0.5) << j;
  }
}

TEST(OrderSound, LeavesOutTheHarmonicsThatReachHalfTheSampleRate) {
  const SeriesSetup setup = testing::FilledSetup(1, 20);
  EXPECT_EQ(OrderSound(setup, 20, 2000), OrderSound(setup, 11, 2000));
  EXPECT_NE(OrderSound(setup, 11, 2000), OrderSound(setup, 9, 2000));
  EXPECT_NE(OrderSound(setup, 20, 1000), OrderSound(setup, 11, 1000));
}

TEST(FunctionSound, IsTheStepAtFullScaleBetweenTheFades) {
  const SeriesSetup setup = testing::FilledSetup(0.5L, 3);
  const std::vector<std::int16_t> sound = FunctionSound(setup, 441);  // 100 samples a cycle
  for (int j = kFadeSamples; j < kSoundSamples - kFadeSamples; ++j) {
    // The first half of each cycle is x < 0.
    EXPECT_EQ(sound[j], j % 100 < 50 ? -26214 : 26214) << j;
  }
}

}  // namespace
}  // namespace fourier
