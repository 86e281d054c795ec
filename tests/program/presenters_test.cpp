// The presenters of the built program: what a terminal receives, and which presenter is chosen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
#include "terminal_decode.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::PtyResult;
using testing::PtySize;
using testing::RunInPty;
using testing::RunProgram;
namespace fs = std::filesystem;

const std::string& kAskInterval = testing::kIntervalPromptEnd;
const std::string& kAskHarmonics = testing::kHarmonicsPromptEnd;
const std::string& kAskDisplay = testing::kDisplayPromptEnd;
const std::string kBgiError = "BGI Error: Graphics not initialized (use InitGraph)\n";

class PresentersTest : public testing::TempDirTest {
 protected:
  // Mode 1 for l = 1, n = 3 on a pseudo-terminal with the protocol forced.
  PtyResult ShowAllAtOnce(const std::string& protocol, PtySize size = {}) {
    return RunInPty({"--display=terminal", "--terminal-graphics=" + protocol,
                     "--save-pictures=" + dir_.string()},
                    {{kAskInterval, "1\r"}, {kAskHarmonics, "3\r"}, {kAskDisplay, "1"}},
                    {"TERM=xterm-256color"}, 20000, size);
  }
};

// The row the cursor is left on after the last picture ("ESC [ row ; 1 H").
int RowAfterPicture(const std::string& out) {
  const std::size_t end = out.rfind(";1H");
  if (end == std::string::npos) return -1;
  const std::size_t start = out.rfind("\x1b[", end);
  return start == std::string::npos ? -1 : std::stoi(out.substr(start + 2, end - start - 2));
}

TEST_F(PresentersTest, KittyShowsExactlyThePixelsOfThePicture) {
  struct Case {
    const char* name;
    PtySize size;
    int scale_x, scale_y;
  };
  const Case cases[] = {
      {"no pixel size told: one to one", {80, 25, 0, 0}, 1, 1},
      {"room for the 4:3 look", {100, 50, 2000, 1500}, 3, 4},
      {"a small window: one to one", {80, 24, 800, 480}, 1, 1},
  };
  for (const Case& c : cases) {
    const PtyResult run = ShowAllAtOnce("kitty", c.size);
    ASSERT_EQ(run.exit_code, 0) << c.name;
    const testing::PngPicture saved = testing::ReadPng(Saved("all"));
    const testing::PngPicture shown = testing::DecodePng(testing::DecodeKittyImage(run.out));
    ASSERT_EQ(shown.width, kScreenWidth * c.scale_x) << c.name;
    ASSERT_EQ(shown.height, kScreenHeight * c.scale_y) << c.name;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        ASSERT_EQ(shown.At(x, y), saved.At(x / c.scale_x, y / c.scale_y)) << c.name;
      }
    }
    // The cursor ends on a line below the picture's first, on the screen, for the shell's prompt.
    const int row = RowAfterPicture(run.out);
    EXPECT_GE(row, 2) << c.name;
    EXPECT_LE(row, c.size.rows) << c.name;
  }
}

TEST_F(PresentersTest, SixelShowsThePixelsOfThePicture) {
  const PtyResult run = ShowAllAtOnce("sixel");
  ASSERT_EQ(run.exit_code, 0);
  const testing::PngPicture saved = testing::ReadPng(Saved("all"));
  const testing::RgbPicture shown = testing::DecodeSixel(run.out);
  ASSERT_EQ(shown.width, kScreenWidth);
  ASSERT_EQ(shown.height, kScreenHeight);
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      wrong += !testing::CloseTo(shown.At(x, y), kDefaultPalette[saved.At(x, y)]);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PresentersTest, OddTerminalSizesStillGetAPicture) {
  struct Case {
    const char* protocol;
    PtySize size;
  };
  const Case cases[] = {
      {"kitty", {80, 24, 0, 1}},  // fewer pixels than rows: the cells' height is unknown
      {"sixel", {80, 24, 0, 1}},       {"iterm2", {80, 24, 0, 1}},        {"kitty", {80, 24, 1, 1}},
      {"sixel", {80, 24, 7, 23}},      {"symbols", {1, 24, 0, 0}},  // one column
      {"symbols", {2, 1, 0, 0}},        // one row, none left for the picture
      {"symbols", {80, 24, 1, 60000}},  // cells said to be thousands of times taller than wide
      {"symbols", {80, 24, 60000, 1}},  // and wider than tall
      {"symbols", {3000, 1000, 0, 0}}, {"symbols", {65535, 65535, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.protocol) + " on " + std::to_string(c.size.columns) +
                             "x" + std::to_string(c.size.rows) + " cells, " +
                             std::to_string(c.size.width_px) + "x" +
                             std::to_string(c.size.height_px) + " pixels";
    const PtyResult run = ShowAllAtOnce(c.protocol, c.size);
    EXPECT_FALSE(run.timed_out) << name;
    EXPECT_EQ(run.exit_code, 0) << name;
    const int row = RowAfterPicture(run.out);
    // At least one row of picture, at most one per two lines of the screen.
    EXPECT_GE(row, 2) << name;
    EXPECT_LE(row, kScreenHeight / 2 + 1) << name;
    if (std::string(c.protocol) == "kitty") {
      EXPECT_EQ(testing::DecodePng(testing::DecodeKittyImage(run.out)).width, kScreenWidth) << name;
    }
  }
}

TEST_F(PresentersTest, OneByOneShowsEachPictureAndEachEchoInPlace) {
  const PtyResult run = RunInPty({"--display=terminal", "--terminal-graphics=kitty"},
                                 {{kAskInterval, "1\r"},
                                  {kAskHarmonics, "1\r"},
                                  {kAskDisplay, "2"},
                                  {"m=0;", "x"},
                                  {"m=0;", "\r"},
                                  {"m=0;", "\r"}},
                                 {"TERM=xterm-256color"});
  EXPECT_EQ(run.exit_code, 0);
  int images = 0;
  for (std::size_t at = 0; (at = run.out.find("\x1b_Ga=T", at)) != std::string::npos; ++at) {
    ++images;
  }
  // Order 0, again with the echo of x and of Enter, then order 1 and its Enter's echo.
  EXPECT_EQ(images, 5);
  EXPECT_TRUE(testing::SameSettings(run.before, run.after));
}

// A terminal with a title names the order shown one by one there, as a window does, and gets
// its own title back at the end; the Linux console, which has none, is sent no title.
TEST_F(PresentersTest, TerminalTitleNamesTheOrderShown) {
  struct Case {
    const char* term;
    const char* language;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"TERM=xterm-256color", "--lang=ru", {"Ряд Фурье: S_0 из 1", "Ряд Фурье: S_1 из 1"}},
      {"TERM=xterm-256color",
       "--lang=en",
       {"Fourier series: S_0 of 1", "Fourier series: S_1 of 1"}},
      {"TERM=linux", "--lang=ru", {}},
  };
  for (const Case& c : cases) {
    const PtyResult run =
        RunInPty({"--display=terminal", "--terminal-graphics=symbols", c.language},
                 {{"", "1\r1\r2\r\r"}},  // typed ahead: the prompts are in either language
                 {c.term});
    EXPECT_EQ(run.exit_code, 0) << c.term;
    std::vector<std::string> titles;
    for (std::size_t at = 0; (at = run.out.find("\x1b]2;", at)) != std::string::npos;) {
      const std::size_t end = run.out.find("\x1b\\", at);
      ASSERT_NE(end, std::string::npos) << c.term;
      titles.push_back(run.out.substr(at + 4, end - at - 4));
      at = end;
    }
    EXPECT_EQ(titles, c.titles) << c.term << " " << c.language;
    const std::size_t saved = run.out.find("\x1b[22;2t"), restored = run.out.rfind("\x1b[23;2t");
    if (c.titles.empty()) {
      EXPECT_EQ(saved, std::string::npos) << c.term;
      EXPECT_EQ(restored, std::string::npos) << c.term;
    } else {
      EXPECT_LT(saved, run.out.find("\x1b]2;")) << c.term;
      EXPECT_GT(restored, run.out.rfind("\x1b]2;")) << c.term;
      EXPECT_NE(restored, std::string::npos) << c.term;
    }
  }
}

TEST_F(PresentersTest, CtrlBreakDuringTheWaitIsShownOnThePicture) {
  const PtyResult run = RunInPty(
      {"--display=terminal", "--terminal-graphics=kitty"},
      {{kAskInterval, "1\r"}, {kAskHarmonics, "1\r"}, {kAskDisplay, "2"}, {"m=0;", "\x03"}},
      {"TERM=xterm-256color"});
  EXPECT_EQ(run.exit_code, 255);
  const testing::PngPicture last = testing::DecodePng(testing::DecodeKittyImage(run.out));
  ASSERT_EQ(last.width, kScreenWidth);
  for (const int cell : {0, 1}) {  // "^C" in the first two 8x14 cells, in light grey
    int grey = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = cell * 8; x < cell * 8 + 8; ++x) grey += last.At(x, y) == kLightGray;
    }
    EXPECT_GT(grey, 0) << cell;
  }
}

TEST_F(PresentersTest, ResizedTerminalGetsThePictureAgainAtItsNewSize) {
  const PtyResult run = RunInPty({"--display=terminal", "--terminal-graphics=kitty"},
                                 {{kAskInterval, "1\r"},
                                  {kAskHarmonics, "0\r"},
                                  {kAskDisplay, "2"},
                                  {"m=0;", "", 0, PtySize{100, 50, 2000, 1500}},
                                  {"m=0;", "\r"}},
                                 {"TERM=xterm-256color"});
  EXPECT_EQ(run.exit_code, 0);
  const std::size_t first_end = run.out.find("m=0;");
  ASSERT_NE(first_end, std::string::npos);
  const testing::PngPicture before = testing::DecodePng(
      testing::DecodeKittyImage(run.out.substr(0, run.out.find("\x1b\\", first_end) + 2)));
  const testing::PngPicture after = testing::DecodePng(testing::DecodeKittyImage(run.out));
  EXPECT_EQ(before.width, kScreenWidth);
  EXPECT_EQ(after.width, kScreenWidth * 3);
  EXPECT_EQ(after.height, kScreenHeight * 4);
}

// A terminal whose variables name no pixel protocol, nor a window system.
const std::vector<std::string> kUnnamedTerminal = {
    "TERM=xterm-256color", "COLORTERM=",   "TERM_PROGRAM=",    "LC_TERMINAL=", "TERMINAL_NAME=",
    "KONSOLE_VERSION=",    "VTE_VERSION=", "KITTY_WINDOW_ID=", "DISPLAY=",     "WAYLAND_DISPLAY="};

// Such a terminal is asked which pixel protocol it has, with kitty's query and the device
// attributes; what it answers (or that it answers nothing in time) decides, and the keys typed
// while the program waits for the answer stay the dialogue's: here the Enter that ends the only
// picture of mode 2.
TEST_F(PresentersTest, TerminalTheVariablesDoNotNameIsAskedForItsProtocol) {
  struct Case {
    const char* name;
    std::string typed;  // once the question is out: the answer, and the Enter among it
    const char* picture;
  };
  const Case cases[] = {
      {"device attributes with sixel", "\r\x1b[?62;4;22c", "\x1bP0;1;0q"},
      {"kitty's OK, then the attributes", "\x1b_Gi=31;OK\x1b\\\r\x1b[?62;22c", "\x1b_Ga=T"},
      {"attributes without sixel", "\x1b[?62;22c\r", "\x1b[38;"},
      {"the class of a VT132 is no sixel", "\x1b[?4;6c\r", "\x1b[38;"},
      {"no answer", "\r", "\x1b[38;"},
  };
  const std::string question = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
  for (const std::string display : {"--display=terminal", "--display=auto"}) {
    for (const Case& c : cases) {
      const std::string name = display + ", " + c.name;
      const PtyResult run = RunInPty(
          {display},
          {{kAskInterval, "1\r"}, {kAskHarmonics, "0\r"}, {kAskDisplay, "2"}, {question, c.typed}},
          kUnnamedTerminal, 10000);
      EXPECT_FALSE(run.timed_out) << name;
      EXPECT_EQ(run.exit_code, 0) << name;
      const std::size_t asked = run.out.find(question);
      ASSERT_NE(asked, std::string::npos) << name;
      EXPECT_EQ(run.out.find(question, asked + 1), std::string::npos) << name << ": asked once";
      const std::string shown = run.out.substr(asked + question.size());
      EXPECT_NE(shown.find(c.picture), std::string::npos) << name;
      for (const char* other : {"\x1bP0;1;0q", "\x1b_Ga=T", "\x1b[38;"}) {
        if (std::string(other) != c.picture) {
          EXPECT_EQ(shown.find(other), std::string::npos) << name << ": " << other;
        }
      }
    }
  }
}

// A protocol given by name, or named by the variables, is not asked about.
TEST_F(PresentersTest, ProtocolGivenOrNamedIsNotAskedAbout) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };
  std::vector<std::string> foot = kUnnamedTerminal;
  foot.front() = "TERM=foot";
  const Case cases[] = {
      {{"--display=terminal", "--terminal-graphics=symbols"}, kUnnamedTerminal},
      {{"--display=terminal"}, foot},
  };
  for (const Case& c : cases) {
    const PtyResult run =
        RunInPty(c.arguments, {{kAskInterval, "1\r"}, {kAskHarmonics, "0\r"}, {kAskDisplay, "1"}},
                 c.environment, 10000);
    EXPECT_EQ(run.exit_code, 0) << c.arguments.back();
    EXPECT_EQ(run.out.find("\x1b[c"), std::string::npos) << c.arguments.back();
    EXPECT_EQ(run.out.find("a=q"), std::string::npos) << c.arguments.back();
  }
}

TEST_F(PresentersTest, AskedForButUnavailableIsTheLibraryError) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"terminal with standard output on a pipe", {"--display=terminal"}, {}},
      {"window with no window system", {"--display=window"}, {"DISPLAY=", "WAYLAND_DISPLAY="}},
      {"window on a display that is not there", {"--display=window"}, {"DISPLAY=:97"}},
      {"the same, chosen through the environment", {}, {"FOURIER_DISPLAY=window", "DISPLAY="}},
      // SDL's start of D-Bus keeps allocations the leak checker cannot name.
      {"a window nobody could see",
       {"--display=window"},
       {"DISPLAY=:97", "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"1", "2"}) {
      const ProcessResult run =
          RunProgram(c.arguments, std::string("1\n2\n") + mode, c.environment);
      EXPECT_EQ(run.exit_code, 1) << c.name << " mode " << mode;
      ASSERT_GE(run.out.size(), kBgiError.size()) << c.name;
      EXPECT_EQ(run.out.substr(run.out.size() - kBgiError.size()), kBgiError) << c.name;
      EXPECT_EQ(run.err.find("no window can be opened"), std::string::npos)
          << c.name << ": standard error is no terminal here";
    }
  }
}

// On a terminal, a window asked for by name that cannot be opened says why on standard error,
// before the library's line; auto, which goes on to what else there is, says nothing.
TEST_F(PresentersTest, AWindowAskedForOnATerminalSaysWhyItCannotOpen) {
  const std::string why = "fourier: no window can be opened: ";
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    const char* reason;  // the start of the reason given
  };
  const Case cases[] = {
      {"no window system", {"DISPLAY=", "WAYLAND_DISPLAY="}, "neither DISPLAY nor WAYLAND_DISPLAY"},
      {"a display that is not there", {"DISPLAY=:97", "WAYLAND_DISPLAY="}, ""},  // SDL2's words
      {"a window nobody could see",
       {"DISPLAY=:97", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
       "SDL2's video driver dummy shows no window"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> environment = c.environment;
    environment.push_back("TERM=xterm-256color");
    const PtyResult run =
        RunInPty({"--display=window"},
                 {{kAskInterval, "1\r"}, {kAskHarmonics, "2\r"}, {kAskDisplay, "1"}}, environment);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_code, 1) << c.name;
    const std::size_t told = run.out.find(why + c.reason);
    ASSERT_NE(told, std::string::npos) << c.name << "\n" << run.out;
    const std::size_t line_end = run.out.find('\n', told);
    ASSERT_NE(line_end, std::string::npos) << c.name;
    EXPECT_GT(line_end, told + why.size() + 1) << c.name << ": a reason is given";
    const std::size_t bgi = run.out.find("BGI Error: Graphics not initialized (use InitGraph)");
    EXPECT_GT(bgi, line_end) << c.name << ": the library's line follows\n" << run.out;
    EXPECT_NE(bgi, std::string::npos) << c.name;
    EXPECT_EQ(run.out.find(why, line_end), std::string::npos) << c.name << ": one line";
  }
  const PtyResult automatic =
      RunInPty({"--display=auto", "--save-pictures=" + dir_.string()},
               {{kAskInterval, "1\r"}, {kAskHarmonics, "2\r"}, {kAskDisplay, "1"}},
               {"TERM=dumb", "DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(automatic.exit_code, 0);
  EXPECT_EQ(automatic.out.find(why), std::string::npos) << automatic.out;
}

TEST_F(PresentersTest, AutomaticWithNothingToShowOnStillSaves) {
  const ProcessResult run =
      RunProgram({"--save-pictures", dir_.string()}, "1\n2\n2", {"DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("BGI"), std::string::npos);
  for (const char* k : {"0", "1", "2"}) EXPECT_TRUE(fs::exists(Saved(k))) << k;
}

// A window nobody could see is no window: auto goes on to the terminal's symbols.
TEST_F(PresentersTest, AutomaticPassesOverAWindowNobodyCouldSee) {
  const PtyResult run =
      RunInPty({"--save-pictures=" + dir_.string()},
               {{kAskInterval, "1\r"}, {kAskHarmonics, "3\r"}, {kAskDisplay, "1"}},
               {"TERM=xterm-256color", "DISPLAY=:97", "SDL_VIDEODRIVER=dummy",
                "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(fs::exists(Saved("all")));
  const std::string picture = run.out.substr(run.out.rfind(kAskDisplay));
  EXPECT_NE(picture.find("\x1b[38;"), std::string::npos) << "symbols in colours";
}

TEST(DisplayOptions, UnknownNamesAreUsageErrors) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--display=tv"}, {"--terminal-graphics=ascii"}}) {
    const ProcessResult run = RunProgram(arguments, "");
    EXPECT_EQ(run.exit_code, 2) << arguments[0];
    EXPECT_NE(run.err.find("unknown"), std::string::npos) << run.err;
  }
  const ProcessResult env = RunProgram({}, "", {"FOURIER_DISPLAY=tv"});
  EXPECT_EQ(env.exit_code, 2);
}

}  // namespace
}  // namespace fourier
