// The program on a real (pseudo-)terminal: raw keys, editing, Ctrl-C, typed-ahead keys, and
// the terminal's settings restored on the way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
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

// How many harmonic lines the listing shows.
int HarmonicLines(const std::string& out) {
  int lines = 0;
  for (std::size_t at = 0; (at = out.find("* cos(", at)) != std::string::npos; ++at) ++lines;
  return lines;
}

TEST(Terminal, EditingKeysChangeWhatIsReadAndShown) {
  struct Case {
    const char* name;
    std::string keys;  // typed for n
    int harmonics;
    std::string shown;  // bytes of the echo on the terminal
  };
  const Case cases[] = {
      {"backspace",
       "7\x7f"
       "3\r",
       3, "7\b \b3"},
      {"ctrl-s", "75\x13\r", 7, "75\b \b"},
      {"esc",
       "99\x1b"
       "2\r",
       2, "99\b \b\b \b2"},
      {"ctrl-a",
       "99\x01"
       "4\r",
       4, "99\b \b\b \b4"},
      {"ctrl-f retypes the line of l", "\x06\r", 2, "2"},
      {"ctrl-d retypes one character",
       "\x04"
       "1\r",
       21, "21"},
      {"arrow keys are not esc", "1\x1b[D\x1b[C2\r", 12, "12"},
  };
  for (const Case& c : cases) {
    const PtyResult run =
        RunInPty({}, {{kAskInterval, "2\r"}, {kAskHarmonics, c.keys}, {kAskDisplay, "x"}});
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(HarmonicLines(run.out), c.harmonics) << c.name;
    EXPECT_NE(run.out.find(kAskHarmonics + "\r\n" + c.shown + "\r\n"), std::string::npos)
        << c.name << "\n"
        << run.out;
  }
}

TEST(Terminal, KeysTypedBeforeThePromptAreKeptInOrder) {
  const PtyResult run = RunInPty({}, {{"", "1\r3\r1"}});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(HarmonicLines(run.out), 3);
}

TEST(Terminal, SettingsAreRestoredOnEveryWayOut) {
  struct Case {
    const char* name;
    std::vector<PtyStep> steps;
    int code;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"normal end", {{kAskInterval, "1\r"}, {kAskHarmonics, "2\r"}, {kAskDisplay, "q"}}, 0, ""},
      {"error 106", {{kAskInterval, "1,5\r"}}, 106, "Runtime error 106 at "},
      {"error 205", {{kAskInterval, "2e38\r"}}, 205, "Runtime error 205 at "},
      {"ctrl-c at the first prompt", {{kAskInterval, "12\x03"}}, 255, "12^C\r\n"},
      {"ctrl-c at the mode key",
       {{kAskInterval, "1\r"}, {kAskHarmonics, "1\r"}, {kAskDisplay, "\x03"}},
       255,
       "^C\r\n"},
  };
  for (const Case& c : cases) {
    const PtyResult run = RunInPty({}, c.steps);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_code, c.code) << c.name;
    EXPECT_TRUE(SameSettings(run.before, run.after)) << c.name;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.name << "\n" << run.out;
  }
}

// A number typed with a decimal comma is still error 106, and a line on the terminal's standard
// error then says to use a point, in the program's language, where that makes it a number;
// through a pipe only the report.
TEST(Terminal, DecimalCommaGetsAHintAfterTheReport) {
  struct Case {
    std::vector<std::string> arguments;
    std::string typed;
    const char* hint;  // nullptr: none
  };
  const Case cases[] = {
      {{}, "1,5\r", "fourier: дробную часть числа пишите после точки: 1.5\r\n"},
      {{"--lang=en"}, "1,5\r", "fourier: use a point for the decimals: 1.5\r\n"},
      {{}, "-,25E1\r", "fourier: дробную часть числа пишите после точки: -.25E1\r\n"},
      {{}, "1,5,3\r", nullptr},   // no number with a point either
      {{}, "1;5\r", nullptr},     // no comma
      {{}, "1\r2,5\r", nullptr},  // n is an integer: a point does not help
  };
  const std::string report = "Runtime error 106 at ";
  for (const Case& c : cases) {
    const std::string name = ::testing::PrintToString(c.typed) + (c.arguments.empty() ? "" : " en");
    // Typed ahead: the prompts are in either language.
    const PtyResult run = RunInPty(c.arguments, {{"", c.typed}});
    EXPECT_FALSE(run.timed_out) << name;
    EXPECT_EQ(run.exit_code, 106) << name;
    const std::size_t reported = run.out.find(report);
    ASSERT_NE(reported, std::string::npos) << name << "\n" << run.out;
    const std::string after = run.out.substr(run.out.find("\r\n", reported) + 2);
    EXPECT_EQ(after, c.hint != nullptr ? c.hint : "") << name;
  }
  // Through a pipe standard error is no terminal: the report alone.
  const testing::ProcessResult piped = testing::RunProgram({}, "1,5\n");
  EXPECT_EQ(piped.exit_code, 106);
  EXPECT_NE(piped.out.find(report), std::string::npos);
  EXPECT_EQ(piped.out.find("point"), std::string::npos);
  EXPECT_EQ(piped.err, "");
}

// A terminal that declares no capabilities gets the transcript a pipe gets, with raw keys.
TEST(Terminal, DumbTerminalGetsThePlainTranscript) {
  for (const char* term : {"TERM=dumb", "TERM="}) {
    const PtyResult run = RunInPty({},
                                   {{kAskInterval, "1\r"},
                                    {kAskHarmonics,
                                     "7\x7f"
                                     "3\r"},
                                    {kAskDisplay, "1"}},
                                   {term, "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_FALSE(run.timed_out) << term;
    EXPECT_EQ(run.exit_code, 0) << term;
    EXPECT_EQ(HarmonicLines(run.out), 3) << term;
    EXPECT_NE(run.out.find("7\b \b3\r\n"), std::string::npos) << term;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << term << "\n" << run.out;
  }
}

// A long computation (l = 1e5, n = 100: 200 million grid points for each of 201 sums, some
// minutes of work) stops at Ctrl-C at once: the console looks for it while the cores compute.
// The bound is what a person notices as "at once", with room for a loaded machine and the
// sanitizers' exit.
TEST(Terminal, CtrlCStopsALongComputationAtOnce) {
  const PtyResult run = RunInPty({}, {{kAskInterval, "1e5\r"},
                                      {kAskHarmonics, "100\r"},
                                      {"100\r\n", "\x03", 0, std::nullopt, 1500}});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_TRUE(SameSettings(run.before, run.after));
  EXPECT_GE(run.seconds_after_last_step, 0);
  EXPECT_LT(run.seconds_after_last_step, 1.0) << "from the Ctrl-C to the end";
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "^C\r\n") << run.out;
  EXPECT_EQ(HarmonicLines(run.out), 0) << "still at the constant term or the first harmonic";
}

// A terminal nobody reads fills with the pictures of mode 2 until the program's writes block:
// Ctrl-C, as the key or as SIGINT, still ends the run at once with 255; the terminal's output
// queue is dropped, as its own interrupt key would, so the "^C" gets through.
TEST(Terminal, CtrlCWhileTheTerminalIsNotRead) {
  if (!FOURIER_WITH_PRESENTERS) GTEST_SKIP() << "a build without terminal pictures";
  for (const bool as_signal : {false, true}) {
    const std::string what = as_signal ? "SIGINT" : "the key";
    PtyOptions options;
    options.stop_reading_after_step = 2;  // from the mode key on
    const PtyResult run =
        RunInPty({"--display=terminal", "--terminal-graphics=sixel"},
                 {{kAskInterval, "1\r"},
                  {kAskHarmonics, "40\r"},
                  {kAskDisplay, "2" + std::string(41, '\r')},  // 41 pictures, 300 KB of sixels
                  {"", as_signal ? "" : "\x03", as_signal ? SIGINT : 0, std::nullopt, 1500}},
                 {"TERM=xterm-256color"}, options);
    EXPECT_FALSE(run.timed_out) << what;
    EXPECT_EQ(run.exit_code, 255) << what;
    EXPECT_GE(run.seconds_after_last_step, 0) << what;
    EXPECT_LT(run.seconds_after_last_step, 1.0) << what << ": from the Ctrl-C to the end";
    EXPECT_TRUE(SameSettings(run.before, run.after)) << what;
    ASSERT_GE(run.out.size(), 4u) << what;
    EXPECT_EQ(run.out.substr(run.out.size() - 4), "^C\r\n") << what;
  }
}

// A terminal across a slow link (SSH) answers the question about its pixel protocol after the
// program has stopped waiting for it: the answer is still no key, whenever it comes, and the
// program does not leave it to the shell.
struct LateAnswer {
  const char* name;
  std::string answer;
};
const LateAnswer kLateAnswers[] = {
    {"kitty's OK, then the attributes", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"},
    {"the attributes with sixel", "\x1b[?62;4;22c"},
};

// A terminal whose variables name no pixel protocol, so that the program asks it, and its
// answer 300 ms after the question.
const std::vector<std::string> kUnnamedTerminal = {
    "TERM=xterm-256color", "COLORTERM=",   "TERM_PROGRAM=",    "LC_TERMINAL=", "TERMINAL_NAME=",
    "KONSOLE_VERSION=",    "VTE_VERSION=", "KITTY_WINDOW_ID=", "DISPLAY=",     "WAYLAND_DISPLAY="};
PtyOptions AnsweringLate(const std::string& answer) {
  PtyOptions options;
  options.question = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
  options.answer = answer;
  options.answer_delay_ms = 300;
  return options;
}

// The answer's escape does not end the exploring: it still waits for the keys typed after it.
TEST(Terminal, LateAnswerIsNoKeyWhileExploring) {
  if (!FOURIER_WITH_PRESENTERS) GTEST_SKIP() << "a build without terminal pictures";
  for (const LateAnswer& c : kLateAnswers) {
    const PtyResult run = RunInPty(
        {"--display=terminal", "--explore"},
        {{kAskInterval, "1\r"},
         {kAskHarmonics, "3\r"},
         {kAskDisplay, "1"},
         {"S_3 из 3 — ←/→", "\x1b[D", 0, std::nullopt, 600},  // the answer has come by then
         {"S_2 из 3 — ←/→", "\x1b"}},
        kUnnamedTerminal, AnsweringLate(c.answer));
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_GE(run.seconds_after_last_step, 0) << c.name << ": ended before the last key";
  }
}

// After a short run (mode 1 ends at its picture) the shell reads only what the user typed.
TEST(Terminal, LateAnswerIsNotLeftToTheShell) {
  if (!FOURIER_WITH_PRESENTERS) GTEST_SKIP() << "a build without terminal pictures";
  for (const LateAnswer& c : kLateAnswers) {
    PtyOptions options = AnsweringLate(c.answer);
    options.typed_after_end = "echo typed\r";
    const PtyResult run = RunInPty(
        {"--display=terminal"}, {{kAskInterval, "1\r"}, {kAskHarmonics, "3\r"}, {kAskDisplay, "1"}},
        kUnnamedTerminal, options);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_NE(run.out.find(options.question), std::string::npos) << c.name << ": not asked";
    EXPECT_EQ(run.read_after_end, "echo typed\n") << c.name;
  }
}

}  // namespace
}  // namespace fourier
