// The window presenter under a private X server: the window, its keys and its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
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

// What the program says when its connection to the X server breaks.
const std::string kConnectionLost =
    "fourier: the connection to the window system was lost (the window killed, or the X server "
    "gone)\n";

class WindowTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << "Xvfb did not start";
    TempDirTest::SetUp();
  }

  std::unique_ptr<Child> Start(const std::string& input,
                               const std::vector<std::string>& more_arguments = {}) {
    std::vector<std::string> arguments = {"--display=window", "--save-pictures=" + dir_.string()};
    arguments.insert(arguments.end(), more_arguments.begin(), more_arguments.end());
    return std::make_unique<Child>(
        arguments, input,
        std::vector<std::string>{"DISPLAY=" + xvfb_.name(),
                                 "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + dir_.string(),
                                 // SDL loads the X11 and D-Bus libraries at run time and
                                 // unloads them with allocations the leak checker cannot name.
                                 "ASAN_OPTIONS=detect_leaks=0"});
  }
  bool WaitFor(const std::string& picture, int timeout_ms = 10000) {
    return testing::WaitForPicture(dir_, picture, timeout_ms);
  }
  // Captures the window again and again until `shows` holds or a few seconds have passed (a
  // window repaints when it is ready, not when the test asks).
  template <typename Condition>
  void CaptureUntil(Window window, std::vector<std::uint8_t>& rgb, int& width, int& height,
                    Condition shows) {
    for (int waited = 0; waited < 5000; waited += 50) {
      rgb = xvfb_.Capture(window, width, height);
      if (shows()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // The program's window once its first picture is there.
  std::optional<Window> FirstPictureWindow() {
    if (!WaitFor("0")) return std::nullopt;
    return xvfb_.FindWindow("fourier");
  }

  // An interactive bash in a tmux pane, with the program's command line typed and run; its exit
  // code is shown as "exit=N" once it ends.
  std::unique_ptr<Tmux> StartInShell(const std::string& arguments) {
    auto tmux = std::make_unique<Tmux>(
        "env DISPLAY=" + xvfb_.name() + " WAYLAND_DISPLAY= XDG_RUNTIME_DIR=" + dir_.string() +
        " ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i");
    if (!tmux->started()) return nullptr;
    tmux->Type(testing::ProgramPath() + " --display=window --save-pictures=" + dir_.string() + " " +
               arguments + "; echo exit=$?");
    tmux->Keys("Enter");
    return tmux;
  }
  // Answers the dialogue typed in the terminal.
  static bool Answer(Tmux& tmux, const std::string& l, const std::string& n,
                     const std::string& mode) {
    if (!tmux.WaitFor(testing::kIntervalPromptEnd)) return false;
    tmux.Type(l);
    tmux.Keys("Enter");
    if (!tmux.WaitFor(testing::kHarmonicsPromptEnd)) return false;
    tmux.Type(n);
    tmux.Keys("Enter");
    if (!tmux.WaitFor(testing::kDisplayPromptEnd)) return false;
    tmux.Type(mode);
    return true;
  }

  Xvfb xvfb_;
};

TEST_F(WindowTest, ShowsThePicturesAdvancesWithEnterAndStaysUntilClosed) {
  auto program = Start("1\n2\n2");
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  const testing::PngPicture saved = testing::ReadPng((dir_ / "picture-0.png").string());
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // The window shows the saved picture once it has drawn it.
  CaptureUntil(*window, rgb, width, height, [&] {
    return rgb.size() == static_cast<std::size_t>(width) * height * 3 &&
           testing::WindowPixelsDiffering(rgb, width, height, saved) < width * height / 200;
  });
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3) << "the window captured";
  EXPECT_EQ(width * 3, height * 4) << "4:3";
  EXPECT_GE(width, kScreenWidth);
  EXPECT_LT(testing::WindowPixelsDiffering(rgb, width, height, saved), width * height / 200);

  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  ASSERT_TRUE(WaitFor("1"));
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  ASSERT_TRUE(WaitFor("2"));
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  // The run is over, but the last picture stays until the window is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(kill(program->pid(), 0), 0) << "still running";
  xvfb_.RequestClose(*window);
  EXPECT_EQ(program->Wait(10000).exit_code, 0);
}

// The window's title names the order on the screen while they come one by one, in the program's
// language.
TEST_F(WindowTest, TitleNamesTheOrderShownOneByOne) {
  struct Case {
    const char* language;
    std::vector<std::string> titles;  // of the orders 0 and 1 of n = 1
    std::string run_over;
  };
  const Case cases[] = {
      {"--lang=ru",
       {"Ряд Фурье: S_0 из 1", "Ряд Фурье: S_1 из 1"},
       "Ряд Фурье: построение окончено. Закрыть окно: Esc, q, Enter или Ctrl-C"},
      {"--lang=en",
       {"Fourier series: S_0 of 1", "Fourier series: S_1 of 1"},
       "Fourier series: done. Close the window: Esc, q, Enter or Ctrl-C"},
  };
  for (const Case& c : cases) {
    auto program = Start("1\n1\n2", {c.language});
    const std::optional<Window> window = FirstPictureWindow();
    ASSERT_TRUE(window.has_value()) << c.language;
    // The title once it is `expected` (or a few seconds have passed).
    auto title_when = [&](auto expected) {
      std::string title = xvfb_.Title(*window);
      for (int waited = 0; waited < 5000 && !expected(title); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        title = xvfb_.Title(*window);
      }
      return title;
    };
    for (std::size_t order = 0; order < c.titles.size(); ++order) {
      ASSERT_TRUE(WaitFor(std::to_string(order))) << c.language;
      const std::string& named = c.titles[order];
      EXPECT_EQ(title_when([&](const std::string& title) { return title == named; }), named);
      ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
    }
    // The run is over: the title says how to close the window, and no longer names an order.
    EXPECT_EQ(title_when([&](const std::string& title) { return title == c.run_over; }),
              c.run_over);
    xvfb_.RequestClose(*window);
    EXPECT_EQ(program->Wait(10000).exit_code, 0) << c.language;
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
}

// With --function the window's titles name the function's formula after the order.
TEST_F(WindowTest, TitlesNameAFunctionOtherThanTheStep) {
  auto program = Start("1\n1\n2", {"--lang=en", "--function=sawtooth"});
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  const auto title_when = [&](const std::string& expected) {
    std::string title = xvfb_.Title(*window);
    for (int waited = 0; waited < 5000 && title != expected; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      title = xvfb_.Title(*window);
    }
    return title;
  };
  EXPECT_EQ(title_when("Fourier series: S_0 of 1 (x / l)"), "Fourier series: S_0 of 1 (x / l)");
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  ASSERT_TRUE(WaitFor("1"));
  EXPECT_EQ(title_when("Fourier series: S_1 of 1 (x / l)"), "Fourier series: S_1 of 1 (x / l)");
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  const std::string run_over = "Fourier series: done. Close the window: Esc, q, Enter or Ctrl-C";
  EXPECT_EQ(title_when(run_over), run_over);
  xvfb_.RequestClose(*window);
  EXPECT_EQ(program->Wait(10000).exit_code, 0);
}

// With --explore the window's cursor keys and letters step the orders and switch the view; its
// title names the order explored and the keys.
TEST_F(WindowTest, ExploringFollowsTheWindowsKeysAndItsTitleNamesTheOrder) {
  auto program = Start("1.3\n7\n1", {"--explore", "--lang=en"});
  const auto saved = [&](const std::string& name) {
    for (int waited = 0; waited < 10000; waited += 20) {
      if (fs::exists(dir_ / (name + ".png"))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  ASSERT_TRUE(saved("explore-7"));
  const std::optional<Window> window = xvfb_.FindWindow("fourier");
  ASSERT_TRUE(window.has_value());
  const auto title_when = [&](const std::string& expected) {
    std::string title = xvfb_.Title(*window);
    for (int waited = 0; waited < 5000 && title != expected; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      title = xvfb_.Title(*window);
    }
    return title;
  };
  const std::string keys = " \u2014 \u2190/\u2192, Esc to end";
  EXPECT_EQ(title_when("Fourier series: S_7 of 7" + keys), "Fourier series: S_7 of 7" + keys);
  const std::pair<const char*, const char*> steps[] = {
      {"key Left", "explore-6"}, {"key Home", "explore-0"}, {"key Right", "explore-1"},
      {"type s", "spectrum-1"},  {"key End", "spectrum-7"},
  };
  for (const auto& [typed, picture] : steps) {
    ASSERT_TRUE(xvfb_.Type(*window, typed)) << typed;
    ASSERT_TRUE(saved(picture)) << typed;
  }
  EXPECT_EQ(title_when("Fourier series: S_7 of 7" + keys), "Fourier series: S_7 of 7" + keys);
  EXPECT_FALSE(fs::exists(dir_ / "explore-2.png"));
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));  // the exploring ends, the window stays
  const std::string run_over = "Fourier series: done. Close the window: Esc, q, Enter or Ctrl-C";
  EXPECT_EQ(title_when(run_over), run_over);
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));
  EXPECT_EQ(program->Wait(10000).exit_code, 0);
}

TEST_F(WindowTest, KeysTypedInTheWindowReachTheConsole) {
  auto program = Start("1\n0\n2");
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(xvfb_.Type(*window, "type x"));
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // The echo of x in the top-left 8x14 cell, in light grey.
  auto grey_in_first_cell = [&] {
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3) return 0;
    int grey = 0;
    for (int y = 0; y < height * 14 / kScreenHeight; ++y) {
      for (int x = 0; x < width * 8 / kScreenWidth; ++x) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        grey += p[0] == 0xAA && p[1] == 0xAA && p[2] == 0xAA;
      }
    }
    return grey;
  };
  CaptureUntil(*window, rgb, width, height, [&] { return grey_in_first_cell() > 0; });
  EXPECT_GT(grey_in_first_cell(), 0);
  ASSERT_TRUE(xvfb_.Type(*window, "key BackSpace"));
  CaptureUntil(*window, rgb, width, height, [&] { return grey_in_first_cell() == 0; });
  EXPECT_EQ(grey_in_first_cell(), 0) << "erased";
  ASSERT_TRUE(xvfb_.Type(*window, "key Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(xvfb_.Type(*window, "key Escape"));  // the run is over: Esc closes the window
  EXPECT_EQ(program->Wait(10000).exit_code, 0);
}

TEST_F(WindowTest, ClosingTheWindowDuringTheRunIsCtrlBreak) {
  auto program = Start("1\n3\n2");
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  xvfb_.RequestClose(*window);
  const ProcessResult run = program->Wait(10000);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_FALSE(fs::exists(dir_ / "picture-1.png"));
}

// Ctrl-C typed into the window, not the terminal, is Ctrl-Break as well.
TEST_F(WindowTest, CtrlCInTheWindowIsCtrlBreak) {
  auto program = Start("1\n3\n2");
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(xvfb_.Type(*window, "key ctrl+c"));
  const ProcessResult run = program->Wait(10000);
  EXPECT_EQ(run.exit_code, 255);
  ASSERT_GE(run.out.size(), 3u);
  EXPECT_EQ(run.out.substr(run.out.size() - 3), "^C\n")
      << "the transcript ends as the picture does";
  EXPECT_FALSE(fs::exists(dir_ / "picture-1.png"));
}

TEST_F(WindowTest, LosingTheWindowSystemEndsTheRun) {
  auto program = Start("1\n3\n2");
  ASSERT_TRUE(FirstPictureWindow().has_value());
  xvfb_.Stop();
  const ProcessResult run = program->Wait(10000);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir_ / "picture-1.png"));
  EXPECT_EQ(run.err, kConnectionLost);
}

// xkill's way: the window's client is cut off from the X server.
TEST_F(WindowTest, WindowKilledFromOutsideEndsTheRunWithALineOfItsOwn) {
  auto program = Start("1\n3\n2");
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  XKillClient(xvfb_.display(), *window);
  XSync(xvfb_.display(), False);
  const ProcessResult run = program->Wait(10000);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kConnectionLost);
}

// Another program may destroy the window (any X client can): the run ends as when the window
// system goes away, with a line of the program's own on standard error instead of Xlib's report.
TEST_F(WindowTest, WindowDestroyedFromOutsideEndsTheRunWithALineOfItsOwn) {
  auto program = Start("1\n3\n2");
  const std::optional<Window> window = FirstPictureWindow();
  ASSERT_TRUE(window.has_value());
  XDestroyWindow(xvfb_.display(), *window);
  XSync(xvfb_.display(), False);
  const ProcessResult run = program->Wait(10000);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.rfind("fourier: the window could not be drawn in any more (X error ", 0), 0u)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("another program may have destroyed it\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "picture-1.png"));
}

TEST_F(WindowTest, FinishedWindowClosesOnEscInTheTerminalAndTypedKeysStayThePrograms) {
  const std::unique_ptr<Tmux> shell = StartInShell("");
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(Answer(*shell, "1", "2", "1"));
  ASSERT_TRUE(WaitFor("all"));
  EXPECT_TRUE(
      shell->WaitFor("Построение окончено. Чтобы выйти, нажмите Esc, q, Enter или Ctrl-C здесь"))
      << shell->Pane();
  ASSERT_TRUE(xvfb_.FindWindow("fourier").has_value());
  // A command typed while the window waits is no command of the shell's afterwards. Its path
  // holds no q or Q (which would end the wait): the temporary folder's random name might.
  const fs::path ran = dir_.parent_path() / ("fourier-typed-" + std::to_string(getpid()));
  fs::remove(ran);
  shell->Type("touch " + ran.string());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(shell->Pane().find("exit="), std::string::npos) << "still waiting";
  shell->Keys("Escape");
  ASSERT_TRUE(shell->WaitFor("exit=0")) << shell->Pane();
  shell->Keys("Enter");
  shell->Type("echo $((40 + 2))");
  shell->Keys("Enter");
  ASSERT_TRUE(shell->WaitFor("\n42"));
  EXPECT_FALSE(fs::exists(ran)) << shell->Pane();
  fs::remove(ran);
}

TEST_F(WindowTest, CtrlCInTheTerminalDuringTheRunEndsItAtOnce) {
  const std::unique_ptr<Tmux> shell = StartInShell("");
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(Answer(*shell, "1", "3", "2"));
  ASSERT_TRUE(WaitFor("0"));
  shell->Keys("C-c");
  ASSERT_TRUE(shell->WaitFor("exit=255", 10000)) << shell->Pane();
  const std::string pane = shell->Pane();
  EXPECT_NE(pane.find("любую клавишу. \n^C\nexit=255"), std::string::npos) << pane;
  EXPECT_FALSE(fs::exists(dir_ / "picture-1.png"));
}

}  // namespace
}  // namespace fourier
