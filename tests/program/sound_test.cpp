// The sounds of the series (--save-sound, --tone, the exploring's p and f), run as the built
// program: the WAV files against the rule computed here from the exported coefficients, their
// spectrum, the orders the exploring saves, what the sound device is handed (SDL's disk driver),
// a run without a sound device, and the folders and files refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "process.hpp"
#include "wav_reader.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::ProcessResult;
using testing::RawSamples;
using testing::ReadWav;
using testing::RunProgram;
using testing::WavFile;

constexpr int kRate = 44100;
constexpr int kSamples = 66150;  // 1.5 s
constexpr int kFade = 441;       // 10 ms
constexpr double kScale = 26214;
constexpr long double kProgramPi = 3.1416L;  // pi as the program's angles take it

// The coefficients as the export writes them, read from their exact bits.
struct Exported {
  long double l = 0;
  std::vector<long double> a, b;  // index k
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream parts(line);
  for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

Exported ReadExport(const fs::path& csv) {
  std::istringstream in(Contents(csv));
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = Fields(line);
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
  Exported exported;
  while (std::getline(in, line)) {
    const std::vector<std::string> row = Fields(line);
    const auto hex = [&](const char* name) {
      const std::string& text = row.at(column.at(name));
      return text.empty() ? 0.0L : std::strtold(text.c_str(), nullptr);
    };
    exported.l = hex("l_hex");
    exported.a.push_back(hex("a_hex"));
    exported.b.push_back(hex("b_hex"));
  }
  return exported;
}

// The gain of sample j: the fades at both ends.
double Fade(int j) {
  if (j < kFade) return j / static_cast<double>(kFade);
  if (j > kSamples - 1 - kFade) return (kSamples - 1 - j) / static_cast<double>(kFade);
  return 1.0;
}

// The point x of sample j at the tone: one period 2l per cycle.
long double PointOf(const Exported& series, int j, int tone_hz) {
  const long double phase =
      static_cast<long double>(static_cast<std::int64_t>(j) * tone_hz % kRate) / kRate;
  return -series.l + 2 * series.l * phase;
}

long double PartialSumAt(const Exported& series, int k, long double x) {
  long double sum = series.a[0];
  for (int j = 1; j <= k; ++j) {
    const long double angle = j * kProgramPi * x / series.l;
    sum += series.a[j] * std::cos(angle) + series.b[j] * std::sin(angle);
  }
  return sum;
}

// The samples of S_k's sound, computed here in long double without rounding to 16 bits, but
// saturated (S_1 and S_2 of the step reach 1.27, beyond the 16 bits at this scale).
std::vector<double> ExpectedOrderSound(const Exported& series, int k, int tone_hz = 220) {
  std::vector<double> samples(kSamples);
  for (int j = 0; j < kSamples; ++j) {
    const auto value = static_cast<double>(PartialSumAt(series, k, PointOf(series, j, tone_hz)));
    samples[j] = std::clamp(value * kScale * Fade(j), -32768.0, 32767.0);
  }
  return samples;
}

// The largest difference between the samples and the expected values.
double LargestDifference(const std::vector<std::int16_t>& samples,
                         const std::vector<double>& expected) {
  EXPECT_EQ(samples.size(), expected.size());
  double largest = 0;
  for (std::size_t j = 0; j < std::min(samples.size(), expected.size()); ++j) {
    largest = std::max(largest, std::abs(samples[j] - expected[j]));
  }
  return largest;
}

// The discrete Fourier transform, Cooley-Tukey over the smallest prime factor at each level.
std::vector<std::complex<double>> Transform(const std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  if (n == 1) return x;
  std::size_t p = 2;
  while (n % p != 0) ++p;
  const std::size_t m = n / p;
  std::vector<std::vector<std::complex<double>>> parts(p);
  for (std::size_t r = 0; r < p; ++r) {
    std::vector<std::complex<double>> part(m);
    for (std::size_t i = 0; i < m; ++i) part[i] = x[i * p + r];
    parts[r] = Transform(part);
  }
  std::vector<std::complex<double>> out(n);
  const double turn = -2 * M_PI / static_cast<double>(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (std::size_t r = 0; r < p; ++r) {
      sum += parts[r][k % m] * std::polar(1.0, turn * static_cast<double>(r * k % n));
    }
    out[k] = sum;
  }
  return out;
}

// The amplitude at each whole frequency 0 ... 22050 Hz over one second of the sound between
// its fades (220 Hz: exactly 220 cycles, so no frequency leaks into its neighbours).
std::vector<double> AmplitudeSpectrum(const std::vector<std::int16_t>& samples) {
  const std::size_t first = 11025;
  std::vector<std::complex<double>> second(kRate);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = samples.at(first + i);
  const std::vector<std::complex<double>> transform = Transform(second);
  std::vector<double> amplitude(kRate / 2 + 1);
  for (std::size_t f = 0; f < amplitude.size(); ++f) {
    amplitude[f] = std::abs(transform[f]) * (f == 0 ? 1.0 : 2.0) / kRate;
  }
  return amplitude;
}

std::string Dialogue(const std::string& l, int n, char mode, const std::string& after = "") {
  std::string input = l + "\n" + std::to_string(n) + "\n" + mode;
  if (mode == '2') input += std::string(static_cast<std::size_t>(n) + 1, '\n');
  return input + after;
}

class SoundTest : public testing::TempDirTest {
 protected:
  fs::path Sounds() const { return dir_ / "sounds"; }
  // Runs the program with its sounds saved in the test's folder and its export beside them.
  ProcessResult Run(std::vector<std::string> arguments, const std::string& input,
                    const std::vector<std::string>& environment = {}) {
    arguments.push_back("--display=none");
    arguments.push_back("--save-sound=" + Sounds().string());
    arguments.push_back("--export=" + (dir_ / "series.csv").string());
    return RunProgram(arguments, input, environment);
  }
  std::set<std::string> SavedNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Sounds())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  WavFile Sound(const std::string& name) const {
    const std::optional<WavFile> wav = ReadWav(Contents(Sounds() / ("sound-" + name + ".wav")));
    EXPECT_TRUE(wav) << name;
    return wav.value_or(WavFile{});
  }
};

TEST_F(SoundTest, EveryOrderOfModeTwoIsItsPartialSumAsATone) {
  const ProcessResult result = Run({}, Dialogue("1", 7, '2'));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Exported series = ReadExport(dir_ / "series.csv");
  ASSERT_EQ(series.a.size(), 8u);
  for (int k = 0; k <= 7; ++k) {
    SCOPED_TRACE(k);
    const WavFile wav = Sound(std::to_string(k));
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sample_rate, kRate);
    EXPECT_EQ(wav.byte_rate, kRate * 2);
    EXPECT_EQ(wav.block_align, 2);
    EXPECT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.samples.size(), static_cast<std::size_t>(kSamples));
    EXPECT_LE(LargestDifference(wav.samples, ExpectedOrderSound(series, k)), 1.0);
    EXPECT_EQ(wav.samples.front(), 0);  // the fades start and end at silence
    EXPECT_EQ(wav.samples.back(), 0);
  }
}

// The recorded sound of the x87 build: the emulated build (and the cross builds, tests/cross)
// write the same bytes.
TEST_F(SoundTest, TheSoundIsTheSameOnEveryBuild) {
  const ProcessResult result = Run({}, Dialogue("1", 7, '1'));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string golden = Contents(fs::path(FOURIER_GOLDEN_DIR) / "l1-n7-sound-7.wav");
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(Contents(Sounds() / "sound-all.wav") == golden);
}

TEST_F(SoundTest, TheSpectrumHasTheStepsOddHarmonicsAlone) {
  const ProcessResult result = Run({}, Dialogue("1", 7, '1'));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const Exported series = ReadExport(dir_ / "series.csv");
  const std::vector<double> amplitude = AmplitudeSpectrum(Sound("all").samples);
  const double fundamental = amplitude[220];
  for (int j = 1; j <= 7; j += 2) {
    SCOPED_TRACE(j);
    // The peak of its neighbourhood, at b_1 / j as the step's series has it.
    const auto from = amplitude.begin() + 220 * j - 110;
    EXPECT_EQ(std::max_element(from, from + 221) - amplitude.begin(), 220 * j);
    const double expected = static_cast<double>(series.b[1]) / j * kScale;
    EXPECT_NEAR(amplitude[220 * j], expected, 0.02 * expected);
  }
  for (int j = 2; j <= 8; j += 2) {
    SCOPED_TRACE(j);
    EXPECT_LT(20 * std::log10(amplitude[220 * j] / fundamental), -60.0);
  }
  EXPECT_EQ(std::max_element(amplitude.begin(), amplitude.end()) - amplitude.begin(), 220);
}

TEST_F(SoundTest, ModeOneSavesItsHighestOrderAndTheExploringEachOrderShown) {
  // p without a sound device: a note, and the run goes on.
  const ProcessResult result =
      Run({"--explore"}, Dialogue("1", 7, '1', "-p-q"), {"SDL_AUDIODRIVER=no-such-driver"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(SavedNames(),
            (std::set<std::string>{"sound-all.wav", "sound-7.wav", "sound-6.wav", "sound-5.wav"}));
  EXPECT_EQ(Contents(Sounds() / "sound-all.wav"), Contents(Sounds() / "sound-7.wav"));
  const Exported series = ReadExport(dir_ / "series.csv");
  for (int k : {5, 6}) {
    EXPECT_LE(LargestDifference(Sound(std::to_string(k)).samples, ExpectedOrderSound(series, k)),
              1.0);
  }
  // One line, and it says why.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.err.rfind("fourier: no sound device: ", 0), 0u) << result.err;
}

TEST_F(SoundTest, AHighToneLeavesOutTheHarmonicsAtHalfTheSampleRate) {
  const ProcessResult result = Run({"--tone=2000"}, Dialogue("1", 20, '1'));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // 11 * 2000 Hz stays below 22050 Hz, 12 * 2000 Hz does not.
  EXPECT_NE(result.err.find("from order 12 up"), std::string::npos) << result.err;
  const Exported series = ReadExport(dir_ / "series.csv");
  EXPECT_LE(LargestDifference(Sound("all").samples, ExpectedOrderSound(series, 11, 2000)), 1.0);
}

TEST_F(SoundTest, TheDefaultToneLeavesNothingOutAndSaysNothing) {
  // n = 150 draws the orders up to 100, whose harmonics stay below 22050 Hz at 220 Hz.
  const ProcessResult result = Run({}, Dialogue("1", 150, '1'));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Exported series = ReadExport(dir_ / "series.csv");
  EXPECT_LE(LargestDifference(Sound("all").samples, ExpectedOrderSound(series, 100)), 1.0);
}

TEST_F(SoundTest, AFolderThatCannotBeUsedIsRefusedBeforeTheDialogue) {
  std::ofstream(dir_ / "file") << "x";
  struct Case {
    std::string folder;
    std::string message;
  };
  for (const Case& c : {Case{(dir_ / "file").string(), "is not a directory"},
                        Case{"", "the directory for the sounds is empty"},
                        Case{(dir_ / "no" / "such").string(), "cannot make the directory"}}) {
    SCOPED_TRACE(c.folder);
    const ProcessResult result =
        RunProgram({"--display=none", "--save-sound=" + c.folder}, Dialogue("1", 3, '1'));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");  // not a question asked
  }
}

TEST_F(SoundTest, ASoundNotSavedEndsTheRunWithSixNamingIt) {
  fs::create_directories(Sounds() / "sound-2.wav");  // a folder where the sound goes
  const ProcessResult result = Run({}, Dialogue("1", 3, '2'));
  EXPECT_EQ(result.exit_code, 6);
  EXPECT_NE(result.err.find("cannot save the sound '" + (Sounds() / "sound-2.wav").string() + "'"),
            std::string::npos)
      << result.err;
  // The run went on to its end.
  EXPECT_EQ(SavedNames(),
            (std::set<std::string>{"sound-0.wav", "sound-1.wav", "sound-2.wav", "sound-3.wav"}));
  EXPECT_TRUE(fs::is_directory(Sounds() / "sound-2.wav"));
}

TEST_F(SoundTest, ALinkWhereASoundGoesIsReplacedNotFollowed) {
  fs::create_directories(Sounds());
  std::ofstream(dir_ / "target") << "kept";
  fs::create_symlink(dir_ / "target", Sounds() / "sound-all.wav");
  const ProcessResult result = Run({}, Dialogue("1", 3, '1'));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_FALSE(fs::is_symlink(Sounds() / "sound-all.wav"));
  EXPECT_TRUE(ReadWav(Contents(Sounds() / "sound-all.wav")));
  EXPECT_EQ(Contents(dir_ / "target"), "kept");
}

TEST_F(SoundTest, WithoutTheOptionNoSoundIsSavedAndNoKeyPlays) {
  fs::create_directories(Sounds());
  const ProcessResult result =
      RunProgram({"--display=none", "--explore"}, Dialogue("1", 3, '1', "q"),
                 {"SDL_AUDIODRIVER=no-such-driver"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");  // no device was looked for
  EXPECT_TRUE(fs::is_empty(Sounds()));
}

#if FOURIER_WITH_PRESENTERS
// What SDL's disk driver wrote: the samples handed to the device, with silence around them.
std::vector<std::int16_t> Played(const fs::path& raw) {
  std::vector<std::int16_t> samples = RawSamples(Contents(raw));
  const auto sound = [](std::int16_t s) { return s != 0; };
  const auto first = std::find_if(samples.begin(), samples.end(), sound);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), sound).base();
  return first < last ? std::vector<std::int16_t>(first, last) : std::vector<std::int16_t>{};
}

std::vector<std::int16_t> WithoutSilenceAtTheEnds(std::vector<std::int16_t> samples) {
  while (!samples.empty() && samples.back() == 0) samples.pop_back();
  std::size_t zeros = 0;
  while (zeros < samples.size() && samples[zeros] == 0) ++zeros;
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(zeros));
  return samples;
}

class PlayedSoundTest : public SoundTest {
 protected:
  ProcessResult RunOnDisk(const std::string& keys) {
    return Run({"--explore"}, Dialogue("1", 7, '1', keys),
               {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir_ / "played.raw").string()});
  }
};

TEST_F(PlayedSoundTest, PPlaysTheSamplesOfTheSavedSound) {
  // The end of input lets the sound play out.
  const ProcessResult result = RunOnDisk("-p");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::int16_t> played = Played(dir_ / "played.raw");
  EXPECT_EQ(played.size(), static_cast<std::size_t>(kSamples - 2));  // the fades' silent ends
  EXPECT_EQ(played, WithoutSilenceAtTheEnds(Sound("6").samples));
}

TEST_F(PlayedSoundTest, FPlaysTheStepFunctionByTheSameRule) {
  const ProcessResult result = RunOnDisk("f");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const Exported series = ReadExport(dir_ / "series.csv");
  std::vector<std::int16_t> expected(kSamples);
  for (int j = 0; j < kSamples; ++j) {
    const double value = PointOf(series, j, 220) < 0 ? -1.0 : 1.0;
    expected[j] = static_cast<std::int16_t>(std::nearbyint(value * kScale * Fade(j)));
  }
  EXPECT_EQ(Played(dir_ / "played.raw"), WithoutSilenceAtTheEnds(expected));
}

TEST_F(PlayedSoundTest, AKeyStopsTheSoundAndActs) {
  const ProcessResult result = RunOnDisk("p-");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // '-' acted: order 6 was shown and saved.
  EXPECT_TRUE(fs::exists(Sounds() / "sound-6.wav"));
  // And the sound stopped long before its end.
  EXPECT_LT(Played(dir_ / "played.raw").size(), static_cast<std::size_t>(kSamples / 2));
}
#endif

}  // namespace
}  // namespace fourier
