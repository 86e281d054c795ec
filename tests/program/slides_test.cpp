// The pictures for slides, run as the built program: --picture-scale's crisp enlargements and
// --picture-format=svg's drawings, parsed and rasterised by Debian's tools.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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

// Runs the built program on a short dialogue, lets it save its pictures into a temporary folder,
// and checks the files it leaves there. ModeOne supplies the PNG that the scaling test compares
// pixel by pixel and that the SVG test holds against a rasterised drawing. For the latter, ReadRgb
// decodes the rasteriser's output and InkNear compares ink with a pixel of slack. The remaining
// tests check the size and names of saved files, and the refusal of picture options given without
// a folder.
class SlidesTest : public testing::TempDirTest {
 protected:
  // Mode 1 of l = 1, n = 7 saved in the folder, with the options given.
  testing::PngPicture ModeOne(const std::string& folder, std::vector<std::string> arguments) {
    const std::filesystem::path where = dir_ / folder;
    arguments.push_back("--display=none");
    arguments.push_back("--save-pictures=" + where.string());
    const ProcessResult run = RunProgram(arguments, "1\n7\n1");
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
    // method has to return a picture.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadPng((where / "picture-all.png").string());
  }
};

TEST_F(SlidesTest, AScaledPictureIsTheSameWithEachPixelABlock) {
  const testing::PngPicture plain = ModeOne("plain", {});
  ASSERT_EQ(plain.width, kScreenWidth);
  for (const int scale : {2, 3, 4}) {
    // A folder for each scale, so a picture left by an earlier run can't be read in place of one
    // that was not saved.
    const testing::PngPicture scaled =
        ModeOne("scaled" + std::to_string(scale), {"--picture-scale=" + std::to_string(scale)});
    // The sizes are fatal checks because the loop relies on them: at scale 4 the last x is 2559,
    // and 2559 / 4 = 639 is still inside the plain picture.
    ASSERT_EQ(scaled.width, kScreenWidth * scale);
    ASSERT_EQ(scaled.height, kScreenHeight * scale);
    EXPECT_EQ(scaled.palette, plain.palette);
    for (int y = 0; y < scaled.height; ++y) {
      for (int x = 0; x < scaled.width; ++x) {
        // Integer division maps a whole block to one pixel: at scale 3, x = 6, 7 and 8 all compare
        // with x = 2.
        ASSERT_EQ(scaled.At(x, y), plain.At(x / scale, y / scale))
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(SlidesTest, AScaleWithoutSavedPicturesIsAUsageError) {
  const ProcessResult run = RunProgram({"--picture-scale=3", "--display=none"}, "1\n7\n1");
  EXPECT_EQ(run.exit_code, 2);
  // Empty output means the refusal came before the first question, although the input would have
  // answered the whole dialogue.
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_NE(run.err.find("--picture-scale needs --save-pictures"), std::string::npos) << run.err;
}

// An RGB picture, any PNG read with libpng's expansions.
struct RgbPicture {
  // Both stay 0 when reading fails, so a caller must check the size before it calls Ink, which
  // indexes without a bounds check.
  int width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> pixels;
  bool Ink(int x, int y) const {
    const auto& p = pixels[static_cast<std::size_t>(y) * width + x];
    // The sum of the channels runs from 0 to 765: a grey of 32, 32, 32 gives 96 and is no ink, 33,
    // 33, 33 gives 99 and is.
    return p[0] + p[1] + p[2] > 96;  // not black, nor a faint edge
  }
};

RgbPicture ReadRgb(const std::string& path) {
  RgbPicture picture;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&image, file)) {
    // The format has to be set before PNG_IMAGE_SIZE, which depends on it: 640 x 350 pixels at
    // three bytes are 672000 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    // With no background given, libpng composes transparent pixels onto the buffer, whose zeros
    // are black, so transparency counts as no ink.
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
      picture.width = static_cast<int>(image.width);
      picture.height = static_cast<int>(image.height);
      for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
      }
    }
  }
  png_image_free(&image);
  std::fclose(file);
  return picture;
}

// Whether some pixel within one of (x, y) has ink.
template <typename HasInk>
bool InkNear(int x, int y, HasInk ink) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      // Neighbours outside the screen are skipped, which also keeps the ink callbacks within their
      // pixels.
      if (nx >= 0 && ny >= 0 && nx < kScreenWidth && ny < kScreenHeight && ink(nx, ny)) return true;
    }
  }
  return false;
}

TEST_F(SlidesTest, AnSvgPictureHasTheInkOfItsPngOutsideTheTexts) {
  // CMake's find_program leaves a value ending in NOTFOUND when a tool is absent; the test is then
  // skipped, not failed.
  if (std::string(FOURIER_RSVG_CONVERT).find("NOTFOUND") != std::string::npos ||
      std::string(FOURIER_XMLLINT).find("NOTFOUND") != std::string::npos) {
    GTEST_SKIP() << "rsvg-convert or xmllint is missing (librsvg2-bin, libxml2-utils)";
  }
  const testing::PngPicture png =
      ModeOne("svg", {"--picture-format=svg", "--orders=1,3,7", "--picture-scale=2"});
  const std::filesystem::path svg = dir_ / "svg" / "picture-all.svg";
  ASSERT_TRUE(std::filesystem::exists(svg));
  const std::string rasterised = (dir_ / "rasterised.png").string();
  ASSERT_EQ(std::system((std::string(FOURIER_XMLLINT) + " --noout " + svg.string()).c_str()), 0)
      << "well-formed XML";
  ASSERT_EQ(
      std::system(
          (std::string(FOURIER_RSVG_CONVERT) + " -o " + rasterised + " " + svg.string()).c_str()),
      0);
  const RgbPicture raster = ReadRgb(rasterised);
  ASSERT_EQ(raster.width, kScreenWidth) << "the view box, whatever the PNG's scale";
  ASSERT_EQ(raster.height, kScreenHeight);
  const std::string text = testing::Contents(svg);
  EXPECT_NE(text.find("viewBox=\"0 0 640 350\""), std::string::npos);
  EXPECT_NE(text.find(">S_7</text>"), std::string::npos) << "the legend as text";
  // The texts' boxes (the legend, the two labels "1"), a pixel around them, are left out.
  const auto in_text = [](int x, int y) {
    return (y >= 9 && y <= 18 && x >= 9 && x <= 130) ||
           (y >= 204 && y <= 213 && x >= 389 && x <= 398) ||
           (y >= 119 && y <= 128 && x >= 304 && x <= 313);
  };
  // The PNG is at scale 2, so screen pixel (x, y) is read at the top left corner of its 2 x 2
  // block.
  const auto png_ink = [&](int x, int y) { return png.At(2 * x, 2 * y) != kBlack; };
  const auto svg_ink = [&](int x, int y) { return raster.Ink(x, y); };
  int compared = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (in_text(x, y)) continue;
      // Both directions are needed: this one finds lines the SVG lacks, the next one finds lines
      // it has in excess.
      if (png_ink(x, y)) {
        ++compared;
        ASSERT_TRUE(InkNear(x, y, svg_ink)) << "the PNG's ink at " << x << "," << y;
      }
      if (svg_ink(x, y)) {
        ASSERT_TRUE(InkNear(x, y, png_ink)) << "the SVG's ink at " << x << "," << y;
      }
    }
  }
  // Without this count, two entirely black pictures would pass the loops above.
  EXPECT_GT(compared, 5000) << "the grid, the axes, f and the curves";
}

TEST_F(SlidesTest, AnSvgOfEveryOrderAtOnceStaysSmall) {
  const std::filesystem::path where = dir_ / "large";
  // After mode 1 the keys are "-", which steps from order 100 to 99, and "q", which ends the
  // exploring; hence the two orders among the names below.
  const ProcessResult run = RunProgram(
      {"--picture-format=svg", "--display=none", "--save-pictures=" + where.string(), "--explore"},
      "16.38\n100\n1-q");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // 2u << 20 is 2097152 bytes, 2 MiB.
  EXPECT_LT(std::filesystem::file_size(where / "picture-all.svg"), 2u << 20);
  for (const char* name :
       {"picture-all.png", "explore-100.svg", "explore-99.svg", "explore-99.png"}) {
    EXPECT_TRUE(std::filesystem::exists(where / name)) << name;
  }
}

TEST_F(SlidesTest, SvgWithoutSavedPicturesIsAUsageError) {
  const ProcessResult run = RunProgram({"--picture-format=svg", "--display=none"}, "1\n7\n1");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--picture-format=svg needs --save-pictures"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace fourier
