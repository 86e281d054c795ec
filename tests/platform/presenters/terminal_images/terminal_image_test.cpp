// The terminal encodings of a picture decode to exactly its pixels.
#include "platform/presenters/terminal_images/terminal_image.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/screen.hpp"
#include "platform/presenters/terminal_images/terminal_presenter.hpp"
#include "png_reader.hpp"
#include "terminal_decode.hpp"

namespace fourier {
namespace {

using testing::DecodeKittyImage;
using testing::DecodePng;

// A small picture with every colour, thin lines and a diagonal.
std::vector<std::uint8_t> SamplePicture(int width, int height) {
  // Row by row, one palette index per pixel, black until a rule below colours it. The cast comes
  // before the multiplication so that the size is worked out in std::size_t rather than int.
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height, kBlack);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t& p = indices[static_cast<std::size_t>(y) * width + x];
      // The first rule that matches wins, so the order decides the crossings: (7, 7) is yellow
      // although its row is a red one, and (13, 0) is red although its column is a white one.
      if (x == y) {
        p = kYellow;
      } else if (y % 7 == 0) {
        p = kRed;
      } else if (x % 13 == 0) {
        p = kWhite;
      } else if (y > height / 2) {
        // Bands five pixels wide in the lower half, one per palette index. Index 15 is first
        // reached at x = 75, so a picture must be at least 76 wide to hold all sixteen; at 20 wide
        // only 0 to 3 occur.
        p = static_cast<std::uint8_t>((x / 5) % 16);
      }
    }
  }
  return indices;
}

TEST(Base64, StandardVectors) {
  // Lengths 0 to 6 cover every remainder of a division by three, twice over: one byte left over
  // ends in "==", two in "=", none without padding.
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << in;
}

TEST(PixelScale, LargestFourToThreeLookThatFits) {
  struct Case {
    int width, height;
    PixelScale scale;
  };
  // The screen is 640x350, so 2:3 needs 1280x1050 and 3:4 needs 1920x1400. The cases sit on those
  // limits and one pixel short of them: 1279 columns stay at 1:1 however many rows there are, and
  // 1399 rows stay at 2:3. An area of nothing still gets 1:1, never a zero scale.
  const Case cases[] = {{640, 350, {1, 1}},   {1279, 2000, {1, 1}}, {1280, 1050, {2, 3}},
                        {1920, 1399, {2, 3}}, {1920, 1400, {3, 4}}, {4000, 4000, {4, 5}},
                        {0, 0, {1, 1}}};
  for (const Case& c : cases) {
    const PixelScale scale = ChoosePixelScale(c.width, c.height);
    EXPECT_EQ(scale.x, c.scale.x) << c.width << "x" << c.height;
    EXPECT_EQ(scale.y, c.scale.y) << c.width << "x" << c.height;
  }
}

TEST(ScalePicture, RepeatsEachPixel) {
  // Different factors and a picture that is not square, so that swapping the axes anywhere would
  // show.
  const auto source = SamplePicture(20, 10);
  const ScaledPicture scaled = ScalePicture(source, 20, 10, 3, 4);
  // The sizes are asserted first because the loop below indexes the result as rows of 60 pixels.
  ASSERT_EQ(scaled.width, 60);
  ASSERT_EQ(scaled.height, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      // Checked backwards, from each scaled pixel to its source by integer division: (59, 39)
      // comes from (19, 9), the last source pixel.
      ASSERT_EQ(scaled.indices[y * 60 + x], source[(y / 4) * 20 + x / 3]) << x << "," << y;
    }
  }
}

TEST(EncodeKitty, DecodesToThePixels) {
  // Large enough for several chunks.
  const auto source = SamplePicture(300, 200);
  const ScaledPicture picture = ScalePicture(source, 300, 200, 2, 3);
  const std::string encoded = EncodeKitty(picture);
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix.
  // The m=1 in it says that more chunks follow, which shows that the picture really was split.
  EXPECT_EQ(encoded.rfind("\x1b_Ga=T,f=100,q=2,m=1;", 0), 0u);
  // Undone in the reverse order of the encoding: the chunks are joined into the PNG's bytes, then
  // the PNG is read back to palette indices, which are compared directly rather than by colour.
  const testing::PngPicture decoded = DecodePng(DecodeKittyImage(encoded));
  ASSERT_EQ(decoded.width, picture.width);
  ASSERT_EQ(decoded.height, picture.height);
  EXPECT_EQ(decoded.indices, picture.indices);
}

TEST(EncodeIterm2, CarriesThePngAtItsPixelSize) {
  const auto source = SamplePicture(40, 30);
  const ScaledPicture picture = ScalePicture(source, 40, 30, 1, 1);
  const std::string encoded = EncodeIterm2(picture);
  const std::string head = "\x1b]1337;File=inline=1;size=";
  ASSERT_EQ(encoded.rfind(head, 0), 0u);
  EXPECT_NE(encoded.find(";width=40px;height=30px;preserveAspectRatio=0:"), std::string::npos);
  // The header's first colon ends it, and what follows up to the closing BEL is the Base64 data.
  const std::size_t data = encoded.find(':') + 1;
  // Asserted before the data is cut out, since the substr below drops the last byte without
  // looking at it.
  ASSERT_EQ(encoded.back(), '\a');
  const testing::PngPicture decoded =
      DecodePng(testing::DecodeBase64(encoded.substr(data, encoded.size() - data - 1)));
  EXPECT_EQ(decoded.indices, picture.indices);
}

TEST(EncodeSixel, DecodesToThePixelsWithTheirColours) {
  // 41 rows make six full bands of six and a last one of five, so the decoded height also shows
  // that the unused sixth row of that band is not counted as picture.
  const auto source = SamplePicture(100, 41);  // a height that is no multiple of six
  const ScaledPicture picture = ScalePicture(source, 100, 41, 1, 1);
  // The colours cannot come back exactly: a component of 85 is a third of 255, is sent as 33
  // percent, and 33 percent is about 84. Hence the tolerance below in place of a comparison of
  // indices.
  const testing::RgbPicture decoded = testing::DecodeSixel(EncodeSixel(picture));
  ASSERT_EQ(decoded.width, 100);
  ASSERT_EQ(decoded.height, 41);
  for (int y = 0; y < 41; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Sixel colours are percentages: within one step of 255/100.
      EXPECT_TRUE(testing::CloseTo(decoded.At(x, y), kDefaultPalette[picture.indices[y * 100 + x]]))
          << x << "," << y;
    }
  }
}

TEST(EncodeSymbols, FillsTheCellsAndKeepsTheCurvesColour) {
  std::vector<std::uint8_t> screen(kScreenWidth * kScreenHeight, kBlack);
  // Each cell covers 16 by 35 pixels here, and row 175 is the first pixel row of the sixth row of
  // cells. The curve is thus one row in 35, and averaging a cell's pixels would turn it almost
  // black.
  for (int x = 0; x < kScreenWidth; ++x) screen[175 * kScreenWidth + x] = kYellow;  // one row
  const std::string text =
      EncodeSymbols(screen, kScreenWidth, kScreenHeight, 40, 10, TerminalColours::kTrueColour);
  // Counting starts at one because line breaks stand between the rows only: ten rows have nine of
  // them, and a trailing one would give eleven.
  int lines = 1;
  for (const char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 10);
  EXPECT_NE(text.find("38;2;255;255;85"), std::string::npos) << "a thin yellow line stays yellow";
}

TEST(FitSymbolCells, FourToThreeWithinOneCellAndHalfTheScreensPixels) {
  struct Case {
    int columns, free_rows;
    // The height of a cell divided by its width, so 2.0 is a cell twice as tall as wide.
    double cell_aspect;
    SymbolCells expected;
  };
  // A 4:3 picture of r rows takes r * aspect * 4/3 columns: 23 rows at 2.0 give 61.3, cut to 61.
  // From the columns it is c * 3/4 / aspect rows: 40 give 15. The caps apply before that, so 320
  // columns give 120 rows, and 175 rows of square cells give 233 columns. Aspects outside 0.5 to 4
  // are clamped, and one that is not a number counts as 2.0.
  const Case cases[] = {
      {80, 23, 2.0, {61, 23}},  // the rows are the limit
      {40, 60, 2.0, {40, 15}},  // the columns are
      {1, 23, 2.0, {1, 1}},     // one column: still one cell, not none
      {2, 1, 2.0, {2, 1}},      // no row free but the one
      {0, 0, 2.0, {1, 1}},
      {65535, 65534, 2.0, {320, 120}},  // at most half the screen's pixels each way
      {3000, 999, 1.0, {233, 175}},
      {80, 23, 1e9, {80, 15}},   // absurd cell shapes count as the most extreme sane ones
      {80, 23, 1e-9, {15, 23}},  // (4:1 and 1:2)
      {80, 23, std::nan(""), {61, 23}},
  };
  for (const Case& c : cases) {
    const SymbolCells cells = FitSymbolCells(c.columns, c.free_rows, c.cell_aspect);
    EXPECT_EQ(cells.columns, c.expected.columns) << c.columns << "x" << c.free_rows;
    EXPECT_EQ(cells.rows, c.expected.rows) << c.columns << "x" << c.free_rows;
  }
}

}  // namespace
}  // namespace fourier

namespace fourier {
namespace {

// Sets the variables for the life of the object, and puts the old values back.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
      // Copied into a string before setenv runs, since the pointer from getenv need not stay valid
      // once the variable is changed. Null means that the variable was not set, which is kept
      // apart from an empty value.
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      // The last argument makes setenv replace a value that is already there; with 0 the
      // surrounding terminal's own value would stay.
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        // A variable that did not exist is removed again, not left empty, because code that tests
        // getenv for null would see the difference.
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DetectTerminal, ProtocolFromTheTerminalsVariablesUnlessForced) {
  struct Case {
    const char* term;
    const char* program;
    std::optional<TerminalProtocol> forced;
    TerminalProtocol protocol;
  };
  const Case cases[] = {
      {"xterm-kitty", "", std::nullopt, TerminalProtocol::kKitty},
      {"foot", "", std::nullopt, TerminalProtocol::kSixel},
      {"xterm-256color", "iTerm.app", std::nullopt, TerminalProtocol::kIterm2},
      {"xterm-256color", "", std::nullopt, TerminalProtocol::kSymbols},
      {"linux", "", std::nullopt, TerminalProtocol::kSymbols},
      {"xterm-kitty", "", TerminalProtocol::kSixel, TerminalProtocol::kSixel},
      {"linux", "", TerminalProtocol::kKitty, TerminalProtocol::kKitty},
  };
  for (const Case& c : cases) {
    // A named object, so that the values last until the end of the loop's body; a temporary would
    // put the old ones back before the detection ran. The variables a case does not use are
    // emptied, so the terminal that runs the tests cannot influence the result.
    const Environment environment({{"TERM", c.term},
                                   {"TERM_PROGRAM", c.program},
                                   {"COLORTERM", ""},
                                   {"KITTY_WINDOW_ID", ""}});
    EXPECT_EQ(DetectTerminal(c.forced).protocol, c.protocol) << c.term << " " << c.program;
  }
}

}  // namespace
}  // namespace fourier

namespace fourier {
namespace {

// Where the variables name no pixel protocol and none is forced, the terminal's answers decide;
// the terminal is asked nothing otherwise.
TEST(DetectTerminal, AsksTheTerminalOnlyWhereNeitherVariablesNorTheOptionDecide) {
  struct Case {
    const char* term;
    std::optional<TerminalProtocol> forced;
    std::string answers;
    TerminalProtocol protocol;
    bool asked;
  };
  const std::string kitty_ok = "\x1b_Gi=31;OK\x1b\\";
  // Sixel is reported by a parameter that is exactly 4 and not the first: 14 does not count, nor
  // does the leading 4 of "?4;6". An OK from kitty's protocol wins over sixel, an error there does
  // not count. The last three cases carry answers that would change the protocol if they were
  // used.
  const Case cases[] = {
      {"xterm-256color", std::nullopt, "\x1b[?62;4;22c", TerminalProtocol::kSixel, true},
      {"xterm-256color", std::nullopt, "\x1b[?65;1;9;4c", TerminalProtocol::kSixel, true},
      {"xterm-256color", std::nullopt, kitty_ok + "\x1b[?62;4c", TerminalProtocol::kKitty, true},
      {"xterm-256color", std::nullopt, "\x1b_Gi=31;EINVAL\x1b\\\x1b[?62;c",
       TerminalProtocol::kSymbols, true},
      {"xterm-256color", std::nullopt, "\x1b[?62;14;22c", TerminalProtocol::kSymbols, true},
      {"xterm-256color", std::nullopt, "\x1b[?4;6c", TerminalProtocol::kSymbols, true},  // VT132
      {"xterm-256color", std::nullopt, "", TerminalProtocol::kSymbols, true},
      {"linux", std::nullopt, "\x1b[?6c", TerminalProtocol::kSymbols, true},
      {"xterm-kitty", std::nullopt, "\x1b[?62;4c", TerminalProtocol::kKitty, false},
      {"foot", std::nullopt, kitty_ok, TerminalProtocol::kSixel, false},
      {"xterm-256color", TerminalProtocol::kSymbols, "\x1b[?62;4c", TerminalProtocol::kSymbols,
       false},
  };
  for (const Case& c : cases) {
    const Environment environment(
        {{"TERM", c.term}, {"TERM_PROGRAM", ""}, {"COLORTERM", ""}, {"KITTY_WINDOW_ID", ""}});
    // Counts the calls, so that the test tells a question never asked from one whose answer was
    // ignored, and also notices a question asked twice.
    int asked = 0;
    const TerminalAbilities abilities = DetectTerminal(c.forced, [&] {
      ++asked;
      return c.answers;
    });
    EXPECT_EQ(abilities.protocol, c.protocol)
        << c.term << " " << ::testing::PrintToString(c.answers);
    EXPECT_EQ(asked, c.asked ? 1 : 0) << c.term << " " << ::testing::PrintToString(c.answers);
  }
}

TEST(DetectTerminal, AnswersAreCompleteOnceTheDeviceAttributesHaveCome) {
  // Only the device attributes with their final "c" end the wait. Kitty's answer alone does not,
  // nor do attributes cut off before that byte, while the kitty answer may be absent altogether.
  EXPECT_FALSE(AnswersComplete(""));
  EXPECT_FALSE(AnswersComplete("\x1b_Gi=31;OK\x1b\\"));
  EXPECT_FALSE(AnswersComplete("\x1b[?62;4"));
  EXPECT_TRUE(AnswersComplete("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c"));
  EXPECT_TRUE(AnswersComplete("\x1b[?1;2c"));
}

}  // namespace
}  // namespace fourier
