// The WAV files of the sounds: their bytes field by field, their names, and how they are written.
#include "platform/sound/wav.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "wav_reader.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;
using testing::Contents;

TEST(WavBytes, AreAPcmMonoSixteenBitRiffWave) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
  const std::string bytes = WavBytes(samples, 44100);
  // 44 bytes of header and two per sample, 56 here. Asserted first because substr throws when its
  // start lies beyond the end.
  ASSERT_EQ(bytes.size(), 44u + 2 * samples.size());
  // The header as its fields are laid out, little-endian.
  const std::string header(
      "RIFF\x30\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00"
      "\x88\x58\x01\x00\x02\x00\x10\x00"
      "data\x0c\x00\x00\x00",
      44);
  // The sizes follow from the six samples: 0x30 is 48, the 56 bytes less the first eight, and 0x0c
  // is the 12 bytes of data. 44100 is 0xac44, and the bytes per second are twice that, 0x15888.
  // The length is given explicitly because the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 44), header);
  // The extremes and 0x1234 show sign and byte order: -32768 is 00 80, 0x1234 is 34 12.
  EXPECT_EQ(bytes.substr(44), std::string("\x00\x00\x01\x00\xff\xff\xff\x7f\x00\x80\x34\x12", 12));
  const std::optional<testing::WavFile> wav = testing::ReadWav(bytes);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->samples, samples);
}

TEST(WavBytes, AnEmptySoundIsAValidFile) {
  const std::optional<testing::WavFile> wav = testing::ReadWav(WavBytes({}, 8000));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->sample_rate, 8000);
  EXPECT_TRUE(wav->samples.empty());
}

TEST(SoundFileName, IsTheOrderOfThePicture) {
  struct Case {
    const char* picture;
    const char* sound;
  };
  // What stands before the dash is dropped, so pictures of different kinds but the same order
  // share one name.
  for (const Case& c :
       {Case{"all", "sound-all.wav"}, Case{"0", "sound-0.wav"}, Case{"17", "sound-17.wav"},
        Case{"explore-3", "sound-3.wav"}, Case{"spectrum-100", "sound-100.wav"}}) {
    EXPECT_EQ(SoundFileName(c.picture), c.sound) << c.picture;
  }
}

class WriteWavTest : public testing::TempDirTest {};

TEST_F(WriteWavTest, WritesTheFileAndReplacesALinkRatherThanItsTarget) {
  const std::vector<std::int16_t> samples = {5, -5};
  // Writing through the link would change this text, which is checked at the end.
  std::ofstream(dir_ / "target") << "kept";
  fs::create_symlink(dir_ / "target", dir_ / "sound-1.wav");
  std::string error;
  ASSERT_TRUE(WriteWav((dir_ / "sound-1.wav").string(), samples, 44100, error)) << error;
  EXPECT_FALSE(fs::is_symlink(dir_ / "sound-1.wav"));
  EXPECT_EQ(Contents(dir_ / "sound-1.wav"), WavBytes(samples, 44100));
  EXPECT_EQ(Contents(dir_ / "target"), "kept");
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(WriteWavTest, AFailureNamesTheSoundAndLeavesNothingHalfWritten) {
  // A directory under the file's name makes the write fail whatever the user's permissions. It is
  // also the one entry counted at the end, so a temporary file left behind would show.
  fs::create_directory(dir_ / "sound-2.wav");
  std::string error;
  EXPECT_FALSE(
      WriteWav((dir_ / "sound-2.wav").string(), std::vector<std::int16_t>(10), 44100, error));
  EXPECT_EQ(error.rfind("cannot save the sound '" + (dir_ / "sound-2.wav").string() + "': ", 0), 0u)
      << error;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace fourier
