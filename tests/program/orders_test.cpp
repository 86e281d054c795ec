// The orders chosen with --orders, run as the built program: mode 1's curves in their colours
// with the legend, mode 2 and the exploring through those orders only, and an order above n.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
#include "text_picture.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;
using testing::TextAlone;

// Each run saves into its own folder under dir_, so that one test can compare the pictures of two
// runs without one overwriting the other's.
class OrdersTest : public testing::TempDirTest {
 protected:
  // The folder must be one already given to Run; "each" and "7" give each/picture-7.png under
  // dir_.
  std::string SavedIn(const std::string& folder, const std::string& name) const {
    return (dir_ / folder / ("picture-" + name + ".png")).string();
  }
  // The exit code is left for the caller to check. Running twice with one folder name keeps the
  // earlier pictures, which could then satisfy a check meant for the later run.
  ProcessResult Run(const std::string& folder, const std::string& input,
                    const std::vector<std::string>& more = {}) const {
    std::filesystem::create_directory(dir_ / folder);
    std::vector<std::string> arguments = {"--orders=1,3,7,21", "--display=none",
                                          "--save-pictures=" + (dir_ / folder).string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunProgram(arguments, input);
  }
};

// Mode 2's message (50 characters at (10, 10)) and mode 1's legend stand in this box.
bool InTextBox(int x, int y) {
  // 50 characters of 8 pixels from x = 10 end before 410, and one row of text covers y 10 to 17.
  return y >= 10 && y < 18 && x >= 10 && x < 410;
}

// Parallel to kColours and to the pictures read in this order: index 3 is order 21 and light
// green. Keep both ascending, as the tests pair them by index.
const int kChosen[] = {1, 3, 7, 21};
// The colours of the chosen orders, from the lowest up.
const std::uint8_t kColours[] = {kYellow, kLightBlue, kLightMagenta, kLightGreen};

TEST_F(OrdersTest, AllAtOnceIsTheOneByOneCurvesRecolouredWithTheHigherOnTop) {
  ASSERT_EQ(Run("all", "1\n21\n1").exit_code, 0);
  const ProcessResult one_by_one = Run("each", "1\n21\n2\n\n\n\n\n");
  ASSERT_EQ(one_by_one.exit_code, 0) << one_by_one.err;
  // Mode 2 shows the chosen orders only.
  for (int k = 0; k <= 21; ++k) {
    const bool chosen = k == 1 || k == 3 || k == 7 || k == 21;
    EXPECT_EQ(std::filesystem::exists(SavedIn("each", std::to_string(k))), chosen) << k;
  }
  const testing::PngPicture all = ReadPng(SavedIn("all", "all"));
  std::vector<testing::PngPicture> each;
  for (const int k : kChosen) each.push_back(ReadPng(SavedIn("each", std::to_string(k))));
  int curve_pixels = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (InTextBox(x, y)) continue;
      // The scene where no curve is, else the colour of the highest order there.
      std::uint8_t expected = each[0].At(x, y) != kYellow ? each[0].At(x, y) : each[1].At(x, y);
      // Order 1's own curve hides the scene under it, so there the pixel came from order 3's
      // picture. Where both curves are yellow that value is no scene colour, but the loop replaces
      // it.
      bool on_a_curve = false;
      // Going from the lowest order up lets the last match win: a pixel yellow in the pictures of
      // 3 and 21 ends as light green.
      for (std::size_t i = 0; i < each.size(); ++i) {
        if (each[i].At(x, y) != kYellow) continue;
        expected = kColours[i];
        on_a_curve = true;
      }
      curve_pixels += on_a_curve;
      ASSERT_EQ(all.At(x, y), expected) << x << "," << y;
    }
  }
  // Guards against a comparison that passes because the single pictures hold hardly any yellow.
  EXPECT_GT(curve_pixels, 4 * 500);
}

TEST_F(OrdersTest, TheLegendNamesEachOrderInItsColour) {
  ASSERT_EQ(Run("all", "1\n21\n1").exit_code, 0);
  const testing::PngPicture all = ReadPng(SavedIn("all", "all"));
  // Entries start 32 pixels apart, four cells of 8, which "S_21" fills completely.
  const struct {
    int x;
    const char* text;
  } entries[] = {{10, "S_1"}, {42, "S_3"}, {74, "S_7"}, {106, "S_21"}};
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    // White only marks which pixels the glyphs cover; the colour itself is checked on the saved
    // picture, and the pixels between strokes are left unchecked.
    const Screen expected = TextAlone(entries[i].x, 10, entries[i].text, kWhite);
    int ink = 0;
    for (int y = 10; y < 18; ++y) {
      for (int x = entries[i].x; x < entries[i].x + 32; ++x) {
        if (expected.Pixel(x, y) != kWhite) continue;
        ++ink;
        EXPECT_EQ(all.At(x, y), kColours[i]) << entries[i].text << " at " << x << "," << y;
      }
    }
    EXPECT_GT(ink, 10) << entries[i].text;
  }
}

TEST_F(OrdersTest, ExploringStepsThroughTheChosenOrdersOnly) {
  // From the highest, two down, one up: 21, 7, 3, 7.
  ASSERT_EQ(Run("explore", "1\n21\n1--+q", {"--explore"}).exit_code, 0);
  for (int k = 0; k <= 21; ++k) {
    // Order 1 is chosen but never reached by these keys, so its picture must be missing too.
    const bool shown = k == 3 || k == 7 || k == 21;
    EXPECT_EQ(std::filesystem::exists(dir_ / "explore" / ("explore-" + std::to_string(k) + ".png")),
              shown)
        << k;
  }
}

TEST_F(OrdersTest, AnOrderAboveNEndsTheRunOnceNIsRead) {
  // Made here because Run would pass its own --orders, and is_empty below throws if the folder
  // does not exist.
  std::filesystem::create_directory(dir_ / "above");
  const ProcessResult run = RunProgram({"--orders=22", "--lang=en", "--display=none",
                                        "--save-pictures=" + (dir_ / "above").string()},
                                       "1\n21\n1");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.out.find("The order 22 is above the number of harmonics 21."), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Fourier series: "), std::string::npos) << "no listing: " << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "above"));
  // Up to n it runs.
  EXPECT_EQ(RunProgram({"--orders=21", "--display=none"}, "1\n21\n1").exit_code, 0);
}

TEST_F(OrdersTest, AMalformedListIsAUsageErrorBeforeTheDialogue) {
  for (const char* list : {"--orders=1,,3", "--orders=101", "--orders=1-14"}) {
    const ProcessResult run = RunProgram({list, "--display=none"}, "1\n21\n1");
    EXPECT_EQ(run.exit_code, 2) << list;
    // Input for a whole dialogue is supplied, so empty output shows that not even the first prompt
    // was printed.
    EXPECT_TRUE(run.out.empty()) << list << ": " << run.out;
    EXPECT_NE(run.err.find("Try 'fourier --help'."), std::string::npos) << list;
  }
}

}  // namespace
}  // namespace fourier
