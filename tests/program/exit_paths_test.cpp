// Every way out of the program leaves the terminal as it found it, with the documented code.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "helpers.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::PtyOptions;
using testing::PtyResult;
using testing::PtyStep;
using testing::RunInPty;
using testing::SameSettings;

const std::string& kAskInterval = testing::kIntervalPromptEnd;
const std::string& kAskHarmonics = testing::kHarmonicsPromptEnd;
const std::string& kAskDisplay = testing::kDisplayPromptEnd;

struct ExitPath {
  const char* name;
  std::vector<PtyStep> steps;
  int code;
  PtyOptions options = {};
};

TEST(ExitPaths, EveryWayOutRestoresTheTerminal) {
  PtyOptions no_input;
  no_input.stdin_from_null = true;
  PtyOptions closed_output;
  closed_output.stdout_to_closed_pipe = true;
  std::vector<ExitPath> paths = {
      {"normal end", {{kAskInterval, "1\r"}, {kAskHarmonics, "2\r"}, {kAskDisplay, "q"}}, 0},
      {"mode 1 end", {{kAskInterval, "1\r"}, {kAskHarmonics, "2\r"}, {kAskDisplay, "1"}}, 0},
      {"mode 2 end", {{kAskInterval, "1\r"}, {kAskHarmonics, "1\r"}, {kAskDisplay, "2\r\r"}}, 0},
      {"error 106", {{kAskInterval, "1,5\r"}}, 106},
      {"error 205", {{kAskInterval, "2e38\r"}}, 205},
      {"error 207", {{kAskInterval, "1e38\r"}}, 207},
      {"end of input", {}, 3, no_input},
      {"ctrl-c at a prompt", {{kAskInterval, "\x03"}}, 255},
      {"SIGTERM", {{kAskInterval, "", SIGTERM}}, 128 + SIGTERM},
      {"SIGHUP", {{kAskHarmonics, "", SIGHUP}}, 128 + SIGHUP},
      {"SIGSEGV", {{kAskInterval, "", SIGSEGV}}, 128 + SIGSEGV},
      {"SIGFPE", {{kAskInterval, "", SIGFPE}}, 128 + SIGFPE},
      {"SIGABRT", {{kAskInterval, "", SIGABRT}}, 128 + SIGABRT},
      {"SIGUSR1", {{kAskInterval, "", SIGUSR1}}, 128 + SIGUSR1},
      {"SIGALRM", {{kAskInterval, "", SIGALRM}}, 128 + SIGALRM},
      {"standard output closed before the first prompt", {}, 141, closed_output},
  };
  if (FOURIER_WITH_PRESENTERS) {  // the terminal's picture shows when mode 2 waits
    paths.push_back(
        {"ctrl-c during the wait of mode 2",
         {{kAskInterval, "1\r"}, {kAskHarmonics, "1\r"}, {kAskDisplay, "2"}, {"\x1b[2J", "\x03"}},
         255});
  }
  for (const ExitPath& path : paths) {
    const std::vector<std::string> environment = {"TERM=xterm-256color",
                                                  "DISPLAY=", "WAYLAND_DISPLAY="};
    std::vector<PtyStep> steps = path.steps;
    if (path.code == 128 + SIGHUP) steps.insert(steps.begin(), {kAskInterval, "1\r"});
    const PtyResult run = RunInPty({}, steps, environment, path.options);
    EXPECT_FALSE(run.timed_out) << path.name;
    EXPECT_EQ(run.exit_code, path.code) << path.name;
    EXPECT_TRUE(SameSettings(run.before, run.after)) << path.name;
    EXPECT_EQ(run.out.find("\x1b[?25l"), std::string::npos) << path.name << ": cursor hidden";
  }
}

// The terminal's own title, put on its title stack while the program's titles show the orders,
// comes back on every way out the program handles: its end, Ctrl-C, and the signals that end it.
TEST(ExitPaths, EveryWayOutRestoresTheTerminalsTitle) {
  if (!FOURIER_WITH_PRESENTERS) GTEST_SKIP() << "a build without terminal pictures";
  struct Case {
    const char* name;
    PtyStep ending;  // once the first picture's title is out
    int code;
  };
  const std::string title = "\x1b]2;";
  const Case cases[] = {
      {"the end of mode 2", {title, "\r\r\r\r"}, 0},
      {"ctrl-c", {title, "\x03"}, 255},
      {"SIGTERM", {title, "", SIGTERM}, 128 + SIGTERM},
      {"SIGHUP", {title, "", SIGHUP}, 128 + SIGHUP},
      {"SIGQUIT", {title, "", SIGQUIT}, 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    const PtyResult run =
        RunInPty({"--display=terminal", "--terminal-graphics=sixel"},
                 {{kAskInterval, "1\r"}, {kAskHarmonics, "3\r"}, {kAskDisplay, "2"}, c.ending},
                 {"TERM=xterm-256color"});
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_code, c.code) << c.name;
    const std::size_t saved = run.out.find("\x1b[22;2t");
    ASSERT_NE(saved, std::string::npos) << c.name;
    EXPECT_NE(run.out.find("\x1b[23;2t", run.out.rfind(title)), std::string::npos)
        << c.name << ": the title not restored";
  }
}

}  // namespace
}  // namespace fourier
