// The pictures on Windows: their PNG files deflated by zlib, the window's 4:3 rectangle, and the
// console's picture at the scale that fits with the cursor left below it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/png.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"
#include "platform/windows/gdi_window.hpp"
#include "platform/windows/terminal_picture.hpp"

namespace fourier {
namespace {

// A PNG file's chunks by their types, the data of several IDAT chunks joined.
std::map<std::string, std::string> Chunks(const std::string& png) {
  std::map<std::string, std::string> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<std::uint8_t>(png[at + i]);
    chunks[png.substr(at + 4, 4)] += png.substr(at + 8, length);
    at += 12 + length;
  }
  return chunks;
}

std::string Inflated(const std::string& zlib_stream, std::size_t size) {
  std::string data(size + 1, '\0');  // one more: a stream longer than expected shows
  uLongf length = static_cast<uLongf>(data.size());
  if (uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
                 reinterpret_cast<const Bytef*>(zlib_stream.data()),
                 static_cast<uLong>(zlib_stream.size())) != Z_OK) {
    return "(not a zlib stream)";
  }
  data.resize(length);
  return data;
}

// The PNG file the Windows program saves: the same header and palette as the stored encoding,
// its image data the same filtered rows deflated, whether a picture of the screen, one pixel, or
// rows longer than a stored block; the screen's picture a small part of the stored one's size.
TEST(PngOnWindows, TheStoredEncodingsRowsDeflatedByZlib) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{kScreenWidth, kScreenHeight}, Size{1, 1}, Size{70000, 2}}) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width) * size.height);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = (i * 7 + i / 640) % 16;
    const std::string compressed = EncodePng(indices, size.width, size.height);
    const std::string stored = EncodeStoredPng(indices, size.width, size.height);
    ASSERT_EQ(compressed.substr(0, 8), stored.substr(0, 8)) << "the signature";
    std::map<std::string, std::string> got = Chunks(compressed), want = Chunks(stored);
    EXPECT_EQ(got["IHDR"], want["IHDR"]);
    EXPECT_EQ(got["PLTE"], want["PLTE"]);
    EXPECT_EQ(got.count("IEND"), 1u);
    std::string rows;
    for (int y = 0; y < size.height; ++y) {
      rows += '\0';  // no filter
      rows.append(indices.begin() + static_cast<std::ptrdiff_t>(y) * size.width,
                  indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * size.width);
    }
    EXPECT_TRUE(Inflated(got["IDAT"], rows.size()) == rows) << size.width << "x" << size.height;
    EXPECT_TRUE(Inflated(want["IDAT"], rows.size()) == rows) << size.width << "x" << size.height;
  }
  Screen screen;
  screen.Reset();
  screen.SetColour(kYellow);
  screen.Line(0, 0, 639, 349);
  const std::string picture = EncodePng(screen.pixels(), kScreenWidth, kScreenHeight);
  EXPECT_LT(picture.size(),
            EncodeStoredPng(screen.pixels(), kScreenWidth, kScreenHeight).size() / 20);
}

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

TEST(TerminalPictureBytes, TheScaleThatFitsAndTheCursorBelow) {
  Screen screen;
  screen.Reset();
  screen.SetColour(kYellow);
  screen.Line(0, 0, 639, 349);
  struct Case {
    WindowsTerminalSize size;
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
    EXPECT_EQ(TerminalPictureBytes(screen, TerminalProtocol::kSixel, c.size), expected)
        << c.size.columns << "x" << c.size.rows;
  }
  const std::string kitty = TerminalPictureBytes(screen, TerminalProtocol::kKitty, {});
  EXPECT_EQ(kitty.rfind("\x1b[H\x1b_Ga=d,q=2\x1b\\\x1b_Ga=T,f=100", 0), 0u)
      << "old images deleted first";
}

}  // namespace
}  // namespace fourier
