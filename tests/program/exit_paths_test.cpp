// Every way out of the program leaves the terminal as it found it, with the documented code.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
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

// A step pairs the output to wait for with the keys to type, or with a signal to send; a path
// without steps must end by itself.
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
  // Enter is \r here, as a terminal sends it, not the \n of a pipe. A signal ends the run with 128
  // plus its number (SIGTERM, 15, gives 143), and 141 is likewise 128 + 13, SIGPIPE. With n = 1
  // mode 2 draws orders 0 and 1, hence two Enters.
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
    // Ctrl-C is held back until the screen-erasing sequence ESC [2J appears, so that it does not
    // arrive together with the mode key.
    paths.push_back(
        {"ctrl-c during the wait of mode 2",
         {{kAskInterval, "1\r"}, {kAskHarmonics, "1\r"}, {kAskDisplay, "2"}, {"\x1b[2J", "\x03"}},
         255});
  }
  for (const ExitPath& path : paths) {
    // Empty display variables name no X11 or Wayland server, so the result does not depend on the
    // desktop the tests are started from.
    const std::vector<std::string> environment = {"TERM=xterm-256color",
                                                  "DISPLAY=", "WAYLAND_DISPLAY="};
    std::vector<PtyStep> steps = path.steps;
    // SIGHUP is sent at the second prompt, which appears only once l has been answered; the copy
    // of the steps gets that answer in front.
    if (path.code == 128 + SIGHUP) steps.insert(steps.begin(), {kAskInterval, "1\r"});
    const PtyResult run = RunInPty({}, steps, environment, path.options);
    EXPECT_FALSE(run.timed_out) << path.name;
    EXPECT_EQ(run.exit_code, path.code) << path.name;
    EXPECT_TRUE(SameSettings(run.before, run.after)) << path.name;
    // Cursor visibility is no part of the terminal settings compared above, so the output is
    // searched for the hiding sequence itself.
    EXPECT_EQ(run.out.find("\x1b[?25l"), std::string::npos) << path.name << ": cursor hidden";
  }
}

// When two things go wrong, the run's own code (a run-time error, Ctrl-C, a failed export) stands
// even when a picture was not saved as well; each failure still has its line on standard error.
class TwoFailuresTest : public testing::TempDirTest {};

TEST_F(TwoFailuresTest, TheRunsOwnCodeStandsOverAPictureNotSaved) {
  const std::string transcript = (dir_ / "transcript").string();
  // The size of what the run writes to standard output, without its export and with it.
  const auto output_size = [&](const std::vector<std::string>& arguments) {
    std::ofstream(transcript, std::ios::trunc).flush();
    testing::ChildSetup to_file;
    to_file.stdout_file = transcript;
    testing::RunProgramWith(arguments, "1\n3\n1", to_file);
    return static_cast<long>(std::filesystem::file_size(transcript));
  };
  const long dialogue = output_size({"--display=none"});
  const long with_export = output_size({"--display=none", "--export=-"});
  ASSERT_GT(with_export, dialogue + 100);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // with --save-pictures=DIR, DIR holding a folder
    std::string input;
    int code;
    std::vector<std::string> errors;  // what standard error says, among other lines
    testing::ChildSetup setup = {};
  };
  testing::ChildSetup export_cut_short;  // the dialogue fits, the export after it does not
  export_cut_short.stdout_file = transcript;
  export_cut_short.file_size_limit = (dialogue + with_export) / 2;
  testing::ChildSetup tiny_files;  // no file of the run can be written whole
  tiny_files.file_size_limit = 100;
  const std::string not_saved = "fourier: cannot save '" + (dir_ / "out").string() + "/picture-";
  const Case cases[] = {
      {"a picture not saved, then the export to standard output failing",
       {"--export=-"},
       "1\n3\n1",
       4,
       {not_saved + "all.png'", "fourier: cannot write the export to standard output: "},
       export_cut_short},
      {"the export file failing after the listing, with pictures that cannot be saved",
       {"--export=" + (dir_ / "table.csv").string()},
       "1\n3\n1",
       4,
       {"fourier: cannot write the export file '" + (dir_ / "table.csv").string() + "': "},
       tiny_files},
      {"a run-time error, with pictures that cannot be saved", {}, "1,5\n", 106, {}},
  };
  const auto pictures_that_cannot_be_saved = [&] {
    std::filesystem::remove_all(dir_ / "out");
    for (const char* picture : {"picture-0.png", "picture-all.png"}) {
      std::filesystem::create_directories(dir_ / "out" / picture);  // in the picture's place
    }
  };
  for (const Case& c : cases) {
    pictures_that_cannot_be_saved();
    std::ofstream(transcript, std::ios::trunc).flush();
    std::vector<std::string> arguments = {"--display=none",
                                          "--save-pictures=" + (dir_ / "out").string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const testing::ProcessResult run = testing::RunProgramWith(arguments, c.input, c.setup);
    EXPECT_EQ(run.exit_code, c.code) << c.name << "\n" << run.err;
    for (const std::string& error : c.errors) {
      EXPECT_NE(run.err.find(error), std::string::npos) << c.name << ": " << run.err;
    }
  }
  // Mode 2's first picture not saved, then Ctrl-C at its wait: on a terminal, so that the key
  // comes after the save (a pipe's Ctrl-C is seen as soon as it is there, before the pictures).
  pictures_that_cannot_be_saved();
  const PtyResult interrupted =
      RunInPty({"--display=none", "--save-pictures=" + (dir_ / "out").string()},
               {{kAskInterval, "1\r"},
                {kAskHarmonics, "3\r"},
                {kAskDisplay, "2"},
                {not_saved + "0.png'", "\x03"}},
               {"TERM=xterm-256color"}, PtyOptions{});
  EXPECT_FALSE(interrupted.timed_out) << interrupted.out;
  EXPECT_EQ(interrupted.exit_code, 255) << interrupted.out;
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
