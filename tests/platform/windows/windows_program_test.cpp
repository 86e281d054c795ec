// The Windows program under wine as a person meets it: its window under a private X server (the
// picture at 4:3, Esc at the end, Ctrl-C during the run), its console in a tmux pane (the
// Cyrillic dialogue, the line editing, Ctrl-C), and file names in Cyrillic on its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
#include "terminal_decode.hpp"
#include "tmux.hpp"
#include "window_picture.hpp"
#include "xvfb.hpp"

namespace fourier {
namespace {

using testing::Child;
using testing::ProcessResult;
using testing::Tmux;
using testing::Xvfb;
namespace fs = std::filesystem;

// fourier.exe run by wine, as a command (a script CMake makes, which CTest also gives as
// FOURIER_BINARY to the helpers that start the program).
const std::string kProgram = FOURIER_WINDOWS_PROGRAM;

class WindowsProgramTest : public testing::TempDirTest {
 protected:
  bool WaitFor(const std::string& picture, int timeout_ms = 20000) {
    return testing::WaitForPicture(dir_, picture, timeout_ms);
  }
  // An explored order's picture, saved as explore-K.png.
  bool WaitForExplored(int order, int timeout_ms = 20000) {
    const fs::path path = dir_ / ("explore-" + std::to_string(order) + ".png");
    for (int waited = 0; waited < timeout_ms; waited += 20) {
      if (fs::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

class WindowsWindowTest : public WindowsProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << "Xvfb did not start";
    WindowsProgramTest::SetUp();
  }

  // With keep_open_ms, standard input stays open (and silent) that long after the input.
  std::unique_ptr<Child> Start(const std::string& input, int keep_open_ms = 0) {
    return std::make_unique<Child>(
        std::vector<std::string>{"--display=window", "--save-pictures=" + dir_.string()}, input,
        std::vector<std::string>{"DISPLAY=" + xvfb_.name()}, keep_open_ms);
  }

  // The program's window (wine names its class after the program; its input method has a
  // window of that class too, of one pixel), waiting for it.
  std::optional<Window> ProgramWindow() {
    for (int waited = 0; waited < 20000; waited += 50) {
      Window root = DefaultRootWindow(xvfb_.display()), parent = 0, *children = nullptr;
      unsigned count = 0;
      std::optional<Window> found;
      if (XQueryTree(xvfb_.display(), root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
          XClassHint hint{};
          XWindowAttributes attributes{};
          if (!XGetClassHint(xvfb_.display(), children[i], &hint)) continue;
          const bool ours =
              hint.res_class != nullptr && std::string(hint.res_class) == "fourier.exe";
          XFree(hint.res_name);
          XFree(hint.res_class);
          if (ours && XGetWindowAttributes(xvfb_.display(), children[i], &attributes) &&
              attributes.width > 1 && attributes.map_state == IsViewable) {
            found = children[i];
          }
        }
        if (children != nullptr) XFree(children);
      }
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // The window's title as the window manager reads it (_NET_WM_NAME, in UTF-8), once it is
  // `wanted` (or what it is after 10 s).
  std::string TitleOnceItIs(Window window, const std::string& wanted) {
    const std::string command =
        "DISPLAY=" + xvfb_.name() + " xprop -id " + std::to_string(window) + " _NET_WM_NAME";
    const std::string line = "_NET_WM_NAME(UTF8_STRING) = \"" + wanted + "\"\n";
    std::string read;
    for (int waited = 0; waited < 10000 && read != line; waited += 100) {
      read = testing::CommandOutput(command);
      if (read != line) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return read == line ? wanted : read;
  }

  Xvfb xvfb_;
};

TEST_F(WindowsWindowTest, ShowsModeOnesPictureAtFourByThreeAndClosesOnEsc) {
  auto program = Start("1\n3\n1");
  ASSERT_TRUE(WaitFor("all"));
  const std::optional<Window> window = ProgramWindow();
  ASSERT_TRUE(window.has_value());
  const testing::PngPicture saved = testing::ReadPng((dir_ / "picture-all.png").string());
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // The window shows the saved picture once it has drawn it.
  for (int waited = 0; waited < 10000; waited += 100) {
    rgb = xvfb_.Capture(*window, width, height);
    if (rgb.size() == static_cast<std::size_t>(width) * height * 3 &&
        testing::WindowPixelsDiffering(rgb, width, height, saved) < width * height / 200) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3) << "the window captured";
  EXPECT_EQ(width * 3, height * 4) << "4:3";
  EXPECT_GE(width, kScreenWidth);
  EXPECT_LT(testing::WindowPixelsDiffering(rgb, width, height, saved), width * height / 200);
  // The run is over, but the picture stays until Esc, and the title says so.
  std::string title;
  for (int waited = 0; waited < 10000 && title.find("Esc") == std::string::npos; waited += 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    title = testing::CommandOutput("DISPLAY=" + xvfb_.name() + " xdotool getwindowname " +
                                   std::to_string(*window));
  }
  EXPECT_EQ(title, "Ряд Фурье: построение окончено. Закрыть окно: Esc, q, Enter или Ctrl-C\n");
  EXPECT_EQ(kill(program->pid(), 0), 0) << "still running";
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));
  const ProcessResult run = program->Wait(20000);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("любую клавишу. \n"), std::string::npos) << run.out;
}

TEST_F(WindowsWindowTest, KeysTypedInTheWindowReachTheProgramAndCtrlCIsCtrlBreak) {
  auto program = Start("1\n3\n2");
  ASSERT_TRUE(WaitFor("0"));
  const std::optional<Window> window = ProgramWindow();
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));  // the next picture
  ASSERT_TRUE(WaitFor("1"));
  ASSERT_TRUE(xvfb_.Type(*window, "key ctrl+c"));
  const ProcessResult run = program->Wait(20000);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "\n^C\n") << "the transcript ends as the picture";
  EXPECT_FALSE(fs::exists(dir_ / "picture-2.png"));
}

// The title names the order shown, as the terminal's and the SDL window's do: each picture of
// mode 2, then each order explored with the exploring's keys.
TEST_F(WindowsWindowTest, TheTitleNamesTheOrderInModeTwoAndWhileExploring) {
  auto program = std::make_unique<Child>(
      std::vector<std::string>{"--display=window", "--explore", "--save-pictures=" + dir_.string()},
      "1\n3\n2", std::vector<std::string>{"DISPLAY=" + xvfb_.name()});
  ASSERT_TRUE(WaitFor("0"));
  const std::optional<Window> window = ProgramWindow();
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(TitleOnceItIs(*window, "Ряд Фурье: S_0 из 3"), "Ряд Фурье: S_0 из 3");
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  ASSERT_TRUE(WaitFor("1"));
  EXPECT_EQ(TitleOnceItIs(*window, "Ряд Фурье: S_1 из 3"), "Ряд Фурье: S_1 из 3");
  for (const char* next : {"2", "3"}) {
    ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
    ASSERT_TRUE(WaitFor(next));
  }
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));  // the exploring starts at the highest order
  ASSERT_TRUE(WaitForExplored(3));
  const std::string explored = "Ряд Фурье: S_3 из 3 — ←/→, Esc — конец";
  EXPECT_EQ(TitleOnceItIs(*window, explored), explored);
  ASSERT_TRUE(xvfb_.Type(*window, "key Left"));
  ASSERT_TRUE(WaitForExplored(2));
  const std::string stepped = "Ряд Фурье: S_2 из 3 — ←/→, Esc — конец";
  EXPECT_EQ(TitleOnceItIs(*window, stepped), stepped);
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));  // the end of the exploring
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));  // and of the run's wait
  EXPECT_EQ(program->Wait(20000).exit_code, 0);
}

TEST_F(WindowsWindowTest, ClosingTheWindowDuringTheRunIsCtrlBreak) {
  auto program = Start("1\n3\n2");
  ASSERT_TRUE(WaitFor("0"));
  const std::optional<Window> window = ProgramWindow();
  ASSERT_TRUE(window.has_value());
  xvfb_.RequestClose(*window);
  EXPECT_EQ(program->Wait(20000).exit_code, 255);
  EXPECT_FALSE(fs::exists(dir_ / "picture-1.png"));
}

// Standard input a pipe (a FIFO) that its writer keeps open without writing more: wine's pipes
// from Unix tell no count of their bytes, and a read of one waits. The program draws and opens
// its window all the same, and Esc in it ends the run.
TEST_F(WindowsWindowTest, DrawsWhileStandardInputStaysOpenAndSilent) {
  auto program = Start("1\n3\n1", 120000);
  ASSERT_TRUE(WaitFor("all")) << "the picture saved while standard input is open";
  const std::optional<Window> window = ProgramWindow();
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));
  EXPECT_EQ(program->Wait(20000).exit_code, 0);
}

// The program in wine's console, which a tmux pane shows as a terminal would. Wine writes the
// screen's lines without their trailing blanks: the prompts are awaited without them.
class WindowsTerminalTest : public WindowsProgramTest {
 protected:
  std::unique_ptr<Tmux> StartInPane(const std::string& arguments) {
    // Wine writes the console's text to the pane in the locale's codeset.
    auto tmux = std::make_unique<Tmux>("env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 " +
                                       kProgram + " " + arguments + "; echo exit=$?; sleep 60");
    if (!tmux->started()) return nullptr;
    return tmux;
  }
  // Answers the dialogue's questions in the pane: l and n, each with Enter, then the mode's key.
  static ::testing::AssertionResult Answer(Tmux& pane, const std::string& l, const std::string& n,
                                           const std::string& mode) {
    const std::pair<const char*, const std::string*> steps[] = {
        {"Введите число l.", &l}, {"от 1 до 100 .", &n}, {"любую клавишу.", &mode}};
    for (const auto& [question, answer] : steps) {
      if (!pane.WaitFor(question)) return ::testing::AssertionFailure() << pane.Pane();
      pane.Type(*answer);
      if (answer != &mode) pane.Keys("Enter");
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WindowsTerminalTest, TheDialogueWithItsLineEditingAndCtrlC) {
  const std::unique_ptr<Tmux> pane = StartInPane("--display=none");
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->WaitFor("Введите число l.")) << pane->Pane();
  pane->Type("12");
  pane->Keys("BSpace");  // the line is 1 now
  pane->Keys("Enter");
  ASSERT_TRUE(pane->WaitFor("от 1 до 100 .")) << pane->Pane();
  pane->Type("3");
  pane->Keys("Enter");
  ASSERT_TRUE(pane->WaitFor("любую клавишу.")) << pane->Pane();
  const std::string listing = pane->Pane();
  EXPECT_NE(listing.find("Ряд Фурье:"), std::string::npos) << listing;
  EXPECT_NE(listing.find("-0.00* cos(1pi*x/l)   1.27* sin(1pi*x/l)"), std::string::npos)
      << "l = 1, as the Backspace left it:\n"
      << listing;
  EXPECT_EQ(listing.find("Задайте"), std::string::npos) << "the console was cleared";
  pane->Keys("C-c");
  ASSERT_TRUE(pane->WaitFor("exit=255")) << pane->Pane();
  const std::string end = pane->Pane();
  const std::string question = "любую клавишу.";
  const std::size_t break_at = end.find("^C\nexit=255");
  ASSERT_NE(break_at, std::string::npos) << end;
  const std::size_t question_at = end.rfind(question, break_at);
  ASSERT_NE(question_at, std::string::npos) << end;
  std::string between =
      end.substr(question_at + question.size(), break_at - question_at - question.size());
  std::erase(between, ' ');
  EXPECT_EQ(between, "\n") << "^C on the line after the question:\n" << end;
}

TEST_F(WindowsTerminalTest, AnyOtherKeyEndsTheRunAfterTheListing) {
  const std::unique_ptr<Tmux> pane = StartInPane("--display=none --lang=en");
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->WaitFor("Enter the number l.")) << pane->Pane();
  pane->Type("2");
  pane->Keys("Enter");
  ASSERT_TRUE(pane->WaitFor("a number from 1 to 100 .")) << pane->Pane();
  pane->Type("0");
  pane->Keys("Enter");
  ASSERT_TRUE(pane->WaitFor("any other key to quit.")) << pane->Pane();
  pane->Keys("Right");  // a key without a character is "any other key" too
  ASSERT_TRUE(pane->WaitFor("exit=0")) << pane->Pane();
}

// The exploring's cursor keys in the console, as the console's key events give them: Left,
// Home, Right and End step through the orders (the orders saved tell which). Home and End are
// typed as xterm sends them: wine's console makes no key events of the "\x1b[1~" and "\x1b[4~"
// that tmux sends for them in its pane (the key events themselves: utf16_keys_test.cpp).
TEST_F(WindowsTerminalTest, TheCursorKeysStepThroughTheOrdersWhileExploring) {
  const std::unique_ptr<Tmux> pane =
      StartInPane("--display=none --explore --save-pictures=" + dir_.string());
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(Answer(*pane, "1", "3", "1"));
  ASSERT_TRUE(WaitForExplored(3)) << pane->Pane();
  struct Step {
    const char* name;
    std::string typed;
    int order;  // the order explored after it
  };
  const Step steps[] = {
      {"Left", "\x1b[D", 2}, {"Home", "\x1b[H", 0}, {"Right", "\x1b[C", 1}, {"End", "\x1b[F", 3}};
  for (const Step& step : steps) {
    fs::remove(dir_ / ("explore-" + std::to_string(step.order) + ".png"));
    pane->Type(step.typed);
    EXPECT_TRUE(WaitForExplored(step.order)) << step.name << "\n" << pane->Pane();
  }
  pane->Type("q");
  ASSERT_TRUE(pane->WaitFor("exit=0")) << pane->Pane();
}

// Wine's console passes the virtual-terminal sequences on to the terminal it runs in, as Windows
// Terminal gets them: the sixel picture there is the saved picture, pixel for pixel. (Wine also
// breaks the sequence's long line at the console's width with CR LF, which is no part of what the
// program wrote: those are taken out before it is decoded.)
TEST_F(WindowsTerminalTest, PicturesInSixelInAConsoleThatShowsThem) {
  const std::unique_ptr<Tmux> pane =
      StartInPane("--display=terminal --terminal-graphics=sixel --save-pictures=" + dir_.string());
  ASSERT_NE(pane, nullptr);
  const std::string raw = (dir_ / "pane.raw").string();
  pane->CopyOutputTo(raw);
  ASSERT_TRUE(Answer(*pane, "1", "3", "1"));
  ASSERT_TRUE(pane->WaitFor("exit=0")) << pane->Pane();
  std::ifstream in(raw, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  std::erase(written, '\r');
  std::erase(written, '\n');  // the pane's other text is of no matter here
  const testing::RgbPicture shown = testing::DecodeSixel(written);
  const testing::PngPicture saved = testing::ReadPng((dir_ / "picture-all.png").string());
  ASSERT_GT(shown.width, 0) << "a sixel image in the " << written.size() << " bytes written";
  // Its scale is the one that fits the console (1:1 where it tells no pixels).
  ASSERT_EQ(shown.width % kScreenWidth, 0);
  const int scale_x = shown.width / kScreenWidth, scale_y = shown.height / kScreenHeight;
  ASSERT_EQ(shown.height, kScreenHeight * scale_y);
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      wrong +=
          !testing::CloseTo(shown.At(x, y), kDefaultPalette[saved.At(x / scale_x, y / scale_y)]);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Wine gives a program started from a terminal a console of its own, as Explorer does one started
// by a double click: a report at the end waits there for a key before the console goes.
TEST_F(WindowsTerminalTest, AReportWaitsForAKeyInAConsoleOfItsOwn) {
  const std::unique_ptr<Tmux> pane = StartInPane("--display=none");
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->WaitFor("Введите число l.")) << pane->Pane();
  pane->Type("1x");
  pane->Keys("Enter");
  ASSERT_TRUE(pane->WaitFor("Runtime error 106 at 0002:")) << pane->Pane();
  ASSERT_TRUE(pane->WaitFor("Нажмите любую клавишу, чтобы закрыть окно.")) << pane->Pane();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane->Pane().find("exit="), std::string::npos) << "still waiting";
  pane->Type("z");
  ASSERT_TRUE(pane->WaitFor("exit=106")) << pane->Pane();
}

// The pictures fourier.exe saves are compressed as the native program's are (no larger than
// twice theirs), with the same pixels and palette.
TEST_F(WindowsProgramTest, SavesPicturesCompressedAsTheNativeProgramDoes) {
  struct Case {
    const char* typed;
    const char* picture;
  };
  for (const Case c : {Case{"1\n3\n1", "all"}, Case{"5.5\n100\n1", "all"}}) {
    const fs::path windows = dir_ / "windows", native = dir_ / "native";
    fs::remove_all(windows);
    fs::remove_all(native);
    const ProcessResult run =
        testing::RunProgram({"--display=none", "--save-pictures=" + windows.string()}, c.typed);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string native_run =
        std::string("printf '") + c.typed + "' | " + FOURIER_NATIVE_PROGRAM +
        " --display=none --save-pictures=" + native.string() + " >/dev/null";
    ASSERT_EQ(std::system(native_run.c_str()), 0) << native_run;
    const std::string name = "picture-" + std::string(c.picture) + ".png";
    const testing::PngPicture from_windows = testing::ReadPng((windows / name).string());
    const testing::PngPicture from_native = testing::ReadPng((native / name).string());
    ASSERT_EQ(from_windows.width, kScreenWidth) << c.typed;
    EXPECT_TRUE(from_windows.indices == from_native.indices) << c.typed;
    EXPECT_EQ(from_windows.palette, from_native.palette) << c.typed;
    const auto windows_size = fs::file_size(windows / name),
               native_size = fs::file_size(native / name);
    EXPECT_LE(windows_size, 2 * native_size)
        << c.typed << ": " << windows_size << " bytes, natively " << native_size;
  }
}

TEST_F(WindowsProgramTest, FileNamesInCyrillicOnTheCommandLine) {
  const fs::path pictures = dir_ / "картинки";
  const fs::path table = dir_ / "таблица.json";
  const ProcessResult run = testing::RunProgram(
      {"--display=none", "--save-pictures=" + pictures.string(), "--export=" + table.string()},
      "1\n2\n1");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(pictures / "picture-all.png")) << run.err;
  EXPECT_TRUE(fs::exists(table)) << run.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
      << "no file under another name";
}

}  // namespace
}  // namespace fourier
