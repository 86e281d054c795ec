// The display modes: every order at once, or one picture per order with the keys between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/plot.hpp"
#include "plot_rig.hpp"

namespace fourier {
namespace {

using testing::At;
using testing::Pixels;
using testing::Rig;
using testing::RowIs;

// With l = 1 the curve spans x = -1 to 1, which at 90 pixels a unit around column 300 gives
// columns 210 to 390.
TEST(DisplayModes, OrderZeroIsAFlatLineAtTheConstantTerm) {
  Rig rig(1, 0);
  DrawAllAtOnce(rig.setup, rig.graphics);
  ASSERT_EQ(rig.recorder.names, std::vector<std::string>{"all"});
  const Pixels& p = rig.recorder.pictures[0];
  // Rows grow downwards from the x-axis at 200, 80 pixels a unit, so a positive a[0] lifts the
  // line. It enters whole, not halved.
  const int row = 200 - Round(80 * rig.setup.a[0].value());
  EXPECT_TRUE(RowIs(p, row, 210, 390, kYellow));
  EXPECT_NE(At(p, 209, row), kYellow);
  EXPECT_NE(At(p, 391, row), kYellow);
  // Counting over the whole picture rules out stray yellow elsewhere: 390 - 210 + 1 = 181 pixels,
  // one a column.
  int yellow = 0;
  for (const std::uint8_t pixel : p) yellow += pixel == kYellow;
  EXPECT_EQ(yellow, 181);
}

TEST(DisplayModes, AllAtOnceDrawsEveryOrderAndWaitsForNothing) {
  // The Enter is queued only so that the end of the test can find it still unread.
  Rig rig(1, 3, "\r");
  DrawAllAtOnce(rig.setup, rig.graphics);
  const Pixels& p = rig.recorder.pictures.at(0);
  // S_1 peaks near x = 0.5 at about 1.27; S_3 dips there; the flat S_0 is on the axis.
  EXPECT_EQ(At(p, 345, 200 - Round(80 * PartialSum(rig.setup, Real::Store(0.5L), 1).value())),
            kYellow);
  // x = 0.5 is column 300 + 45 = 345. S_3 is about 1.27 - 0.42 = 0.85 there, row 132, well clear
  // of S_1's row 98, so each check needs its own curve.
  EXPECT_EQ(At(p, 345, 200 - Round(80 * PartialSum(rig.setup, Real::Store(0.5L), 3).value())),
            kYellow);
  EXPECT_EQ(At(p, 250, 200), kYellow);
  EXPECT_TRUE(rig.clock.sleeps.empty());
  EXPECT_EQ(*rig.keys.Read(), Key::Char(keycode::kEnter)) << "no key was read";
}

TEST(DisplayModes, OneByOneShowsEachOrderOnAClearedScreen) {
  Rig rig(1, 2, "\r\r\r");
  DrawOneByOne(rig.setup, rig.graphics, rig.console);
  ASSERT_EQ(rig.recorder.names, (std::vector<std::string>{"0", "1", "2"}));
  // The pause grows with the order, 10 for each, and order 0 adds none: three pictures leave two
  // entries.
  EXPECT_EQ(rig.clock.sleeps, (std::vector<int>{10, 20}));
  for (const Pixels& p : rig.recorder.pictures) {
    // Rows 10 to 17 stand for y of about 2.3 and more, higher than these sums reach, so no curve
    // adds to the count.
    int message = 0;  // yellow pixels of the message's 50 characters at (10, 10)
    for (int y = 10; y < 18; ++y) {
      for (int x = 10; x < 410; ++x) message += At(p, x, y) == kYellow;
    }
    EXPECT_GT(message, 300);
  }
  // The flat order 0 at X = 250 is gone in the pictures after it.
  EXPECT_EQ(At(rig.recorder.pictures[0], 250, 200), kYellow);
  // White is the x-axis, which order 0's line had covered. The later sums are far below it at this
  // column, near -1.2.
  EXPECT_EQ(At(rig.recorder.pictures[1], 250, 200), kWhite);
  EXPECT_EQ(At(rig.recorder.pictures[2], 250, 200), kWhite);
}

// The pauses after the pictures are there for a person at the keys: once the input has ended
// (two Enters for five pictures), the pictures go by without them.
TEST(DisplayModes, OneByOnePausesOnlyWhileKeysCome) {
  Rig rig(1, 4, "\r\r");
  DrawOneByOne(rig.setup, rig.graphics, rig.console);
  EXPECT_EQ(rig.recorder.names, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(rig.clock.sleeps, std::vector<int>{10}) << "after order 1; none once the input ended";
  Rig typed(1, 4, "\r\r\r\r\r");
  DrawOneByOne(typed.setup, typed.graphics, typed.console);
  EXPECT_EQ(typed.clock.sleeps, (std::vector<int>{10, 20, 30, 40}));
}

// With no order to show, one-by-one saves no picture, while all-at-once still saves its single
// one, without a curve.
TEST(DisplayModes, NegativeOrderCount) {
  Rig one_by_one(1, -3);
  DrawOneByOne(one_by_one.setup, one_by_one.graphics, one_by_one.console);
  EXPECT_TRUE(one_by_one.recorder.names.empty());
  EXPECT_EQ(one_by_one.graphics.screen().pixels()[0], kBlack);

  Rig all(1, -3);
  DrawAllAtOnce(all.setup, all.graphics);
  ASSERT_EQ(all.recorder.pictures.size(), 1u);
  for (const std::uint8_t pixel : all.recorder.pictures[0]) EXPECT_NE(pixel, kYellow);
}

TEST(DisplayModes, TypedTextIsEchoedOntoThePictureAndErased) {
  Rig rig(1, 0, "ab\x7f\r");
  DrawOneByOne(rig.setup, rig.graphics, rig.console);
  ASSERT_EQ(rig.recorder.echoes.size(), 4u);  // a, b, erase, Enter
  // Counts the echo's colour in one 8 by 14 text cell of the top row. The yellow message starts at
  // (10, 10) and overlaps the second cell, so only light grey may count.
  auto grey_in_cell = [](const Pixels& p, int column) {
    int grey = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = column * 8; x < column * 8 + 8; ++x) grey += At(p, x, y) == kLightGray;
    }
    return grey;
  };
  // echoes[i] is the screen after key i, so index 1 shows both letters and index 2 the state after
  // the erase.
  EXPECT_GT(grey_in_cell(rig.recorder.echoes[1], 0), 0) << "a";
  EXPECT_GT(grey_in_cell(rig.recorder.echoes[1], 1), 0) << "b";
  EXPECT_GT(grey_in_cell(rig.recorder.echoes[2], 0), 0) << "a stays";
  EXPECT_EQ(grey_in_cell(rig.recorder.echoes[2], 1), 0) << "b erased";
  EXPECT_EQ(grey_in_cell(rig.recorder.pictures[0], 0), 0) << "saved before the echo";
  EXPECT_TRUE(rig.text.written.empty()) << "nothing went to the text screen";
}

TEST(DisplayModes, GraphicsThatCannotStartEndWithTheLibraryMessage) {
  for (const bool one_by_one : {false, true}) {
    Rig rig(1, 2, "\r\r\r");
    rig.recorder.refuse = true;
    struct Captured : RunErrorSink {
      void WriteRunErrorReport(std::string_view line) override { text += line; }
      std::string text;
    } captured;
    // The sink is a local of this loop pass, so the previous one must be put back before the pass
    // ends, or later reports would go to a dead object.
    RunErrorSink* previous = SetRunErrorSink(&captured);
    // Stays -1 if the drawing returns without a ProgramExit, which the check for 1 then catches.
    int code = -1;
    try {
      if (one_by_one) {
        DrawOneByOne(rig.setup, rig.graphics, rig.console);
      } else {
        DrawAllAtOnce(rig.setup, rig.graphics);
      }
    } catch (const ProgramExit& exit) {
      code = exit.code;
    }
    SetRunErrorSink(previous);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(captured.text, "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_TRUE(rig.recorder.pictures.empty());
    for (const std::uint8_t pixel : rig.graphics.screen().pixels()) ASSERT_EQ(pixel, kBlack);
  }
}

}  // namespace
}  // namespace fourier
