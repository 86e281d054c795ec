// The shapes of the pictures on Windows: the window's 4:3 rectangle, and the console's picture at
// the scale that fits with the cursor left below it.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/screen.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"
#include "platform/windows/console_picture.hpp"
#include "platform/windows/gdi_window.hpp"

namespace fourier {
namespace {

TEST(FourByThreeIn, TheLargestCentredRectangleOfTheDisplaysShape) {
  struct Case {
    int width, height;
    RECT shown;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},     // the window as it opens
      {1280, 960, {0, 0, 1280, 960}},   // and at twice the size
      {1000, 480, {180, 0, 820, 480}},  // wider: bars left and right
      {640, 1000, {0, 260, 640, 740}},  // taller: bars above and below
      {641, 481, {0, 0, 641, 480}},     // no pixel lost to rounding across
  };
  for (const Case& c : cases) {
    const RECT shown = FourByThreeIn(c.width, c.height);
    EXPECT_EQ(shown.left, c.shown.left) << c.width << "x" << c.height;
    EXPECT_EQ(shown.top, c.shown.top) << c.width << "x" << c.height;
    EXPECT_EQ(shown.right, c.shown.right) << c.width << "x" << c.height;
    EXPECT_EQ(shown.bottom, c.shown.bottom) << c.width << "x" << c.height;
  }
}

TEST(KeyWithoutCharacter, OnlyKeysThatTypeNothingAndAreNoModifiers) {
  for (const WORD key : {VK_LEFT, VK_HOME, VK_F1, VK_F12, VK_DELETE, VK_INSERT}) {
    EXPECT_EQ(KeyWithoutCharacter(key), Key::NoCode()) << key;
  }
  for (const WORD key : {WORD{'A'}, WORD{'7'}, WORD{VK_RETURN}, WORD{VK_SHIFT}, WORD{VK_CONTROL}}) {
    EXPECT_EQ(KeyWithoutCharacter(key), std::nullopt) << key;
  }
}

// In the window too, the cursor keys the exploring reads come with their scan codes.
TEST(KeyWithoutCharacter, CursorKeysCarryTheirScanCodes) {
  EXPECT_TRUE(KeyWithoutCharacter(VK_LEFT)->IsScan(scancode::kLeft));
  EXPECT_TRUE(KeyWithoutCharacter(VK_RIGHT)->IsScan(scancode::kRight));
  EXPECT_TRUE(KeyWithoutCharacter(VK_HOME)->IsScan(scancode::kHome));
  EXPECT_TRUE(KeyWithoutCharacter(VK_END)->IsScan(scancode::kEnd));
  EXPECT_TRUE(KeyWithoutCharacter(VK_F1)->IsScan(0));
}

TEST(ConsolePicture, TheScaleThatFitsAndTheCursorBelow) {
  Screen screen;
  screen.Reset();
  screen.SetColour(kYellow);
  screen.Line(0, 0, 639, 349);
  struct Case {
    ConsoleSize size;
    PixelScale scale;
    int rows_used;  // the cursor goes to the row after
  };
  const Case cases[] = {
      {{120, 30, 1080, 570}, {1, 1}, 19},   // 9x19 cells: too small for 4:3, 1:1
      {{240, 72, 2160, 1440}, {3, 4}, 70},  // 3:4 fits above the prompt's row
      {{300, 90, 2700, 1800}, {4, 5}, 88},  // and 4:5 where there is room
      {{80, 25, 0, 0}, {1, 1}, 22},         // a console that tells no pixels: 16-pixel rows
  };
  for (const Case& c : cases) {
    const ScaledPicture picture =
        ScalePicture(screen.pixels(), kScreenWidth, kScreenHeight, c.scale.x, c.scale.y);
    const std::string expected =
        "\x1b[H" + EncodeSixel(picture) + "\x1b[" + std::to_string(c.rows_used + 1) + ";1H";
    EXPECT_EQ(ConsolePicture(screen, TerminalProtocol::kSixel, c.size), expected)
        << c.size.columns << "x" << c.size.rows;
  }
  const std::string kitty = ConsolePicture(screen, TerminalProtocol::kKitty, {});
  EXPECT_EQ(kitty.rfind("\x1b[H\x1b_Ga=d,q=2\x1b\\\x1b_Ga=T,f=100", 0), 0u)
      << "old images deleted first";
}

}  // namespace
}  // namespace fourier
