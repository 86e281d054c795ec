// The pictures: what the scene, the partial sums and the display modes put on the screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "console_fakes.hpp"
#include "platform/graphics/graphics.hpp"
#include "plot/plot.hpp"
#include "series_fixture.hpp"

namespace fourier {
namespace {

using testing::FakeClock;
using testing::RecordingDisplay;
using testing::StringKeys;

using Pixels = std::vector<std::uint8_t>;

// Keeps a copy of every finished picture and of the screen after each echo.
class Recorder : public PictureObserver {
 public:
  // With refuse set, this makes graphics initialisation fail: the drawing call then ends in
  // ProgramExit before any picture is finished.
  bool Start() override { return !refuse; }
  void PictureFinished(const Screen& screen, std::string_view name) override {
    names.emplace_back(name);
    pictures.emplace_back(screen.pixels().begin(), screen.pixels().end());
  }
  // Copies the whole screen at each call, so echoes[i] keeps the state after key i even though
  // later keys change the same pixels.
  void Changed(const Screen& screen) override {
    echoes.emplace_back(screen.pixels().begin(), screen.pixels().end());
  }
  bool refuse = false;
  std::vector<std::string> names;
  std::vector<Pixels> pictures;
  std::vector<Pixels> echoes;
};

// Pixels are stored row by row, one byte each: (300, 200) is element 200 * kScreenWidth + 300.
// There is no bounds check, and an x of -1 would silently read the end of the row above.
std::uint8_t At(const Pixels& pixels, int x, int y) {
  return pixels[y * kScreenWidth + x];
}

// A console on strings and the graphics, with the series for l and n.
struct Rig {
  // The member order matters: console takes keys, text and clock, and graphics takes console, so
  // each must be declared after what it uses. The recorder comes last and can be registered only
  // in the body, once it exists.
  explicit Rig(Extended l, std::int16_t n = 0, const std::string& keys_typed = "")
      : keys(keys_typed), console(keys, text, clock), graphics(console) {
    graphics.AddObserver(recorder);
    setup = testing::FilledSetup(l, n);
  }
  // Returns a copy, which later drawing does not alter.
  Pixels Now() const {
    return {graphics.screen().pixels().begin(), graphics.screen().pixels().end()};
  }

  SeriesSetup setup;
  StringKeys keys;
  RecordingDisplay text;
  FakeClock clock;
  Console console;
  Graphics graphics;
  Recorder recorder;
};

TEST(ScreenMapping, WorldPointsToPixels) {
  struct Case {
    Extended x, y;
    ScreenPoint point;
  };
  // The mapping is X = 300 + 90x and Y = 200 - 80y, so y grows upwards. Points off the screen keep
  // their true coordinates instead of being clipped: x = -50 gives 300 - 4500 = -4200, and the
  // last case goes past the 16-bit range.
  const Case cases[] = {{0, 0, {300, 200}},         {1, 1, {390, 120}},
                        {-1, -1, {210, 280}},       {-50, 0, {-4200, 200}},
                        {50, 0, {4800, 200}},       {0.5L, 0.03125L, {345, 198}},
                        {0, 0.09375L, {300, 192}},  // 80 y = 2.5 and 7.5: ties to even
                        {500, -600, {45300, 48200}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToScreen(Real::Store(c.x), Real::Store(c.y)), c.point) << static_cast<double>(c.x);
  }
}

// Runs of `colour` along a row between two columns (inclusive).
bool RowIs(const Pixels& p, int y, int from, int to, std::uint8_t colour) {
  // An empty range (from > to) counts as a match.
  for (int x = from; x <= to; ++x) {
    if (At(p, x, y) != colour) return false;
  }
  return true;
}

TEST(Scene, TargetCurveRunsAtMinusOneAndPlusOne) {
  struct Case {
    Extended l;
    int left, right;  // columns where the curve starts and ends (clipped to the screen)
  };
  // The ends are 300 - 90l and 300 + 90l: l = 3 gives 30 and 570. For l = 5 they would be -150 and
  // 750, so the curve fills its rows to the screen's edges.
  const Case cases[] = {{1, 210, 390}, {3, 30, 570}, {5, 0, kScreenWidth - 1}};
  for (const Case& c : cases) {
    Rig rig(c.l);
    DrawScene(rig.setup, rig.graphics);
    const Pixels p = rig.Now();
    EXPECT_TRUE(RowIs(p, 280, c.left, 300, kWhite)) << static_cast<double>(c.l);
    EXPECT_TRUE(RowIs(p, 120, 300, c.right, kWhite)) << static_cast<double>(c.l);
    // The steep segment at the step, on the y-axis.
    for (int y = 120; y <= 280; ++y) EXPECT_EQ(At(p, 300, y), kWhite) << y;
    // When the curve is clipped there is no column beyond its ends to look at, and c.left - 1
    // would fall outside the row.
    if (c.left > 0) {
      EXPECT_NE(At(p, c.left - 1, 280), kWhite);  // the grid row, red, beyond the curve
      EXPECT_NE(At(p, c.right + 1, 120), kWhite);
      EXPECT_NE(At(p, c.left + 1, 120), kWhite) << "no +1 run left of the step";
    }
  }
}

TEST(Scene, GridAxesAndLabels) {
  Rig rig(1);
  DrawScene(rig.setup, rig.graphics);
  const Pixels p = rig.Now();
  // Grid columns are 90 pixels apart, one unit of x; 300 is left out because the white y-axis
  // covers it. Rows 60 and 330 lie between the horizontal grid lines, so the black neighbour at x
  // + 1 shows that a line is one pixel wide.
  for (const int x : {30, 120, 210, 390, 480, 570}) {
    EXPECT_EQ(At(p, x, 60), kRed) << x;
    EXPECT_EQ(At(p, x, 330), kRed) << x;
    EXPECT_EQ(At(p, x + 1, 60), kBlack) << x;
  }
  // Grid rows are 80 pixels apart, one unit of y. Column 10 is clear of the vertical grid lines
  // and of the curve, which for l = 1 starts at 210.
  for (const int y : {40, 120, 200, 280}) {
    EXPECT_EQ(At(p, 10, y), y == 200 ? kWhite : kRed) << y;
    EXPECT_EQ(At(p, 10, y + 1), kBlack) << y;
  }
  for (int y = 0; y < kScreenHeight; ++y) EXPECT_EQ(At(p, 300, y), kWhite) << "y-axis " << y;
  EXPECT_TRUE(RowIs(p, 200, 0, kScreenWidth - 1, kWhite)) << "x-axis";
  // The labels' pixels lie in their 8x8 boxes, in white.
  int label_pixels = 0;
  for (const auto& [left, top] : {std::pair{390, 205}, std::pair{305, 120}}) {
    for (int y = top; y < top + 8; ++y) {
      for (int x = left; x < left + 8; ++x) label_pixels += At(p, x, y) == kWhite && x != 300;
    }
  }
  // The curve's +1 run crosses the second box along row 120 and gives 8 white pixels by itself, so
  // the limit has to be well above that.
  EXPECT_GT(label_pixels, 16);
  EXPECT_EQ(rig.graphics.screen().colour(), kWhite) << "white stays the current colour";
}

TEST(Scene, EmptyGridShowsGridAxesAndLabelsOnly) {
  for (const Extended l : {0.0L, -1.0L}) {
    Rig rig(l, 2);
    DrawAllAtOnce(rig.setup, rig.graphics);
    const Pixels& p = rig.recorder.pictures.at(0);
    // With l = 1 both points would lie on the white curve; red means that only the grid is there.
    EXPECT_EQ(At(p, 250, 280), kRed);
    EXPECT_EQ(At(p, 350, 120), kRed);
    for (const std::uint8_t pixel : p) EXPECT_NE(pixel, kYellow);
  }
}

TEST(DisplayModes, OrderZeroIsAFlatLineAtTheConstantTerm) {
  Rig rig(1, 0);
  DrawAllAtOnce(rig.setup, rig.graphics);
  ASSERT_EQ(rig.recorder.names, std::vector<std::string>{"all"});
  const Pixels& p = rig.recorder.pictures[0];
  // The same scale as the scene: 80 pixels a unit, up from the axis at row 200.
  const int row = 200 - Round(80 * rig.setup.a[0].value());
  EXPECT_TRUE(RowIs(p, row, 210, 390, kYellow));
  EXPECT_NE(At(p, 209, row), kYellow);
  EXPECT_NE(At(p, 391, row), kYellow);
  int yellow = 0;
  for (const std::uint8_t pixel : p) yellow += pixel == kYellow;
  // Columns 210 to 390 inclusive are 390 - 210 + 1 = 181 pixels, so nothing else in the picture is
  // yellow.
  EXPECT_EQ(yellow, 181);
}

TEST(DisplayModes, AllAtOnceDrawsEveryOrderAndWaitsForNothing) {
  Rig rig(1, 3, "\r");
  DrawAllAtOnce(rig.setup, rig.graphics);
  const Pixels& p = rig.recorder.pictures.at(0);
  // S_1 peaks near x = 0.5 at about 1.27; S_3 dips there; the flat S_0 is on the axis.
  EXPECT_EQ(At(p, 345, 200 - Round(80 * PartialSum(rig.setup, Real::Store(0.5L), 1).value())),
            kYellow);
  // At x = 0.5 the third harmonic is subtracted: 4/pi * (1 - 1/3) is about 0.85, near row 132,
  // while S_1 peaks near row 98. The two orders are therefore told apart at one column.
  EXPECT_EQ(At(p, 345, 200 - Round(80 * PartialSum(rig.setup, Real::Store(0.5L), 3).value())),
            kYellow);
  // The x-axis would be white here, so yellow can only come from S_0 drawn over it.
  EXPECT_EQ(At(p, 250, 200), kYellow);
  EXPECT_TRUE(rig.clock.sleeps.empty());
  EXPECT_EQ(*rig.keys.Read(), Key::Char(keycode::kEnter)) << "no key was read";
}

TEST(DisplayModes, OneByOneShowsEachOrderOnAClearedScreen) {
  Rig rig(1, 2, "\r\r\r");
  DrawOneByOne(rig.setup, rig.graphics, rig.console);
  ASSERT_EQ(rig.recorder.names, (std::vector<std::string>{"0", "1", "2"}));
  // The pause after order k is 10 * k, and order 0 records none.
  EXPECT_EQ(rig.clock.sleeps, (std::vector<int>{10, 20}));
  for (const Pixels& p : rig.recorder.pictures) {
    int message = 0;  // yellow pixels of the message's 50 characters at (10, 10)
    // The partial sums stay far below these rows, since S_1 peaks near row 98, so the yellow
    // counted here is the message's.
    for (int y = 10; y < 18; ++y) {
      for (int x = 10; x < 410; ++x) message += At(p, x, y) == kYellow;
    }
    EXPECT_GT(message, 300);
  }
  // The flat order 0 at X = 250 is gone in the pictures after it.
  EXPECT_EQ(At(rig.recorder.pictures[0], 250, 200), kYellow);
  // White is the x-axis, so the scene is drawn again for each order after the screen is cleared.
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

TEST(DisplayModes, NegativeOrderCount) {
  // A negative n leaves no order to show, so no picture is finished one by one, whereas all at
  // once still finishes one picture without any partial sum.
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
  // The \x7f erases the b. A hex escape takes in every hex digit after it, so a letter from a to f
  // typed right behind it would change the character.
  Rig rig(1, 0, "ab\x7f\r");
  DrawOneByOne(rig.setup, rig.graphics, rig.console);
  ASSERT_EQ(rig.recorder.echoes.size(), 4u);  // a, b, erase, Enter
  // Counts the echo's light grey in a text cell 8 pixels wide and 14 high on the top line. Scene
  // and message use other colours, so they do not count even where they overlap the cell.
  auto grey_in_cell = [](const Pixels& p, int column) {
    int grey = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = column * 8; x < column * 8 + 8; ++x) grey += At(p, x, y) == kLightGray;
    }
    return grey;
  };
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
    RunErrorSink* previous = SetRunErrorSink(&captured);
    // Stays -1 if the drawing returns normally, so a missing exit cannot pass for code 1.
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
    // Put back before the checks, because the ASSERT below can leave the test early and captured
    // is destroyed at the end of each round.
    SetRunErrorSink(previous);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(captured.text, "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_TRUE(rig.recorder.pictures.empty());
    for (const std::uint8_t pixel : rig.graphics.screen().pixels()) ASSERT_EQ(pixel, kBlack);
  }
}

}  // namespace
}  // namespace fourier
