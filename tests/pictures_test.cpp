// The built program's pictures as PNG files, and its command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;
namespace fs = std::filesystem;

class PicturesTest : public testing::TempDirTest {
 protected:
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(PicturesTest, OneByOneSavesEveryOrderUntilTheInputEnds) {
  // The last Enter never comes: the end of input ends each wait as Enter would.
  const ProcessResult run = RunProgram({"--save-pictures", dir_.string()}, "1\n5\n2");
  EXPECT_EQ(run.exit_code, 0);
  for (int k = 0; k <= 5; ++k) {
    const testing::PngPicture picture = ReadPng(File("picture-" + std::to_string(k) + ".png"));
    ASSERT_EQ(picture.width, kScreenWidth) << k;
    ASSERT_EQ(picture.height, kScreenHeight) << k;
    ASSERT_EQ(picture.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
      const Rgb rgb{picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
      EXPECT_EQ(rgb, kDefaultPalette[i]) << i;
    }
    EXPECT_EQ(picture.At(210, 280), kWhite) << "target curve";
    EXPECT_EQ(picture.At(30, 60), kRed) << "grid";
    EXPECT_EQ(picture.At(300, 10), kWhite) << "y-axis";
  }
  EXPECT_FALSE(fs::exists(File("picture-6.png")));
  EXPECT_FALSE(fs::exists(File("picture-all.png")));
}

TEST_F(PicturesTest, AllAtOnceSavesOnePicture) {
  const ProcessResult run = RunProgram({"--save-pictures=" + dir_.string()}, "1\n3\n1");
  EXPECT_EQ(run.exit_code, 0);
  const testing::PngPicture picture = ReadPng(File("picture-all.png"));
  ASSERT_EQ(picture.width, kScreenWidth);
  EXPECT_EQ(picture.At(250, 200), kYellow) << "order 0 on the x-axis";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(PicturesTest, TinyIntervalsDrawInBothModes) {
  // Two or three grid points, all in one pixel column: the curves are segments of zero length,
  // some of them far above or below the screen.
  for (const std::string l : {"0.001", "0.0005", "0.0007", "-0.0005", "0.0015"}) {
    for (const std::string mode : {"1", "2"}) {
      const std::string name = "l = " + l + ", mode " + mode;
      const ProcessResult run =
          RunProgram({"--display=none", "--save-pictures", dir_.string()}, l + "\n2\n" + mode);
      EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.err;
      const testing::PngPicture picture =
          ReadPng(File(mode == "1" ? "picture-all.png" : "picture-2.png"));
      EXPECT_EQ(picture.width, kScreenWidth) << name;
      EXPECT_EQ(picture.height, kScreenHeight) << name;
    }
  }
}

TEST_F(PicturesTest, UnusableDirectoryIsAnErrorBeforeTheDialogue) {
  const std::string file = File("plain-file");
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (const std::string& bad : {file, file + "/below", std::string()}) {
    const ProcessResult run = RunProgram({"--save-pictures", bad}, "1\n1\n1");
    EXPECT_EQ(run.exit_code, 2) << bad;
    EXPECT_EQ(run.out, "") << bad;
    EXPECT_EQ(run.err.rfind("fourier: ", 0), 0u) << run.err;
  }
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
  for (const char* flag : {"--help", "-h"}) {
    const ProcessResult help = RunProgram({flag}, "");
    EXPECT_EQ(help.exit_code, 0) << flag;
    for (const char* expected : {"--save-pictures=DIR", "-V, --version", "in Russian", "Ctrl-C",
                                 "Ctrl-A", "Enter shows the next", "255  Ctrl-C", "man fourier"}) {
      EXPECT_NE(help.out.find(expected), std::string::npos) << flag << ": " << expected;
    }
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  for (const char* flag : {"--version", "-V"}) {
    const ProcessResult version = RunProgram({flag}, "");
    EXPECT_EQ(version.exit_code, 0) << flag;
    EXPECT_EQ(version.out.rfind("fourier ", 0), 0u) << flag;
  }
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"},
                                              {"extra"},
                                              {"--save-pictures"},
                                              {"-x"},
                                              {"-hx"},
                                              {"--help=yes"}}) {
    const ProcessResult run = RunProgram(bad, "1\n1\n1");
    EXPECT_EQ(run.exit_code, 2) << bad[0];
    EXPECT_EQ(run.out, "") << bad[0];
    EXPECT_NE(run.err.find("fourier --help"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace fourier
