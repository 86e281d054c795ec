// The pictures for slides, run as the built program: --picture-scale's crisp enlargements.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;

class SlidesTest : public testing::TempDirTest {
 protected:
  // Mode 1 of l = 1, n = 7 saved in the folder, with the options given.
  testing::PngPicture ModeOne(const std::string& folder, std::vector<std::string> arguments) {
    const std::filesystem::path where = dir_ / folder;
    arguments.push_back("--display=none");
    arguments.push_back("--save-pictures=" + where.string());
    const ProcessResult run = RunProgram(arguments, "1\n7\n1");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadPng((where / "picture-all.png").string());
  }
};

TEST_F(SlidesTest, AScaledPictureIsTheSameWithEachPixelABlock) {
  const testing::PngPicture plain = ModeOne("plain", {});
  ASSERT_EQ(plain.width, kScreenWidth);
  for (const int scale : {2, 3, 4}) {
    const testing::PngPicture scaled =
        ModeOne("scaled" + std::to_string(scale), {"--picture-scale=" + std::to_string(scale)});
    ASSERT_EQ(scaled.width, kScreenWidth * scale);
    ASSERT_EQ(scaled.height, kScreenHeight * scale);
    EXPECT_EQ(scaled.palette, plain.palette);
    for (int y = 0; y < scaled.height; ++y) {
      for (int x = 0; x < scaled.width; ++x) {
        ASSERT_EQ(scaled.At(x, y), plain.At(x / scale, y / scale))
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(SlidesTest, AScaleWithoutSavedPicturesIsAUsageError) {
  const ProcessResult run = RunProgram({"--picture-scale=3", "--display=none"}, "1\n7\n1");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_NE(run.err.find("--picture-scale needs --save-pictures"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace fourier
