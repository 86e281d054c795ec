// The console's line editor, number reading, single keys and Ctrl-Break.
#include "platform/text_console/console.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "console_fakes.hpp"
#include "platform/text_console/cp866.hpp"

namespace fourier {
namespace {

using testing::FakeClock;
using testing::RecordingOutput;
using testing::StringKeys;

struct Edited {
  // As ReadLine returned them, in code page 866, whereas the rows of the screen are in UTF-8.
  std::vector<std::string> lines;
  std::vector<std::string> screen;
};

// Reads lines until the input ends; returns them and what the screen shows.
Edited ReadAllLines(const std::string& typed) {
  StringKeys keys(typed);
  RecordingOutput screen;
  FakeClock clock;
  Console console(keys, screen, clock);
  Edited edited;
  while (auto line = console.ReadLine()) edited.lines.push_back(*line);
  // Taken once the input has ended, so the rows show the final state after all erasing, not the
  // steps on the way.
  edited.screen = screen.Rows();
  return edited;
}

TEST(LineEditor, EditingKeysChangeTheLineAndTheEcho) {
  struct Case {
    const char* name;
    std::string typed;
    std::string line;  // the keys' characters, in code page 866
  };
  // Some literals are split after an escape because a hexadecimal escape takes every hex digit
  // that follows: "\x7f" and "9" written together would be a single, different escape.
  const Case cases[] = {
      {"plain", "12.5\r", "12.5"},
      {"backspace", "123\b4\r", "124"},
      {"delete key as backspace",
       "123\x7f\x7f"
       "9\r",
       "19"},
      {"ctrl-s deletes the last character",
       "ab\x13"
       "c\r",
       "ac"},
      {"backspace on an empty line", "\b\b1\r", "1"},
      {"esc deletes the line",
       "999\x1b"
       "5\r",
       "5"},
      {"ctrl-a deletes the line",
       "999\x01"
       "6\r",
       "6"},
      {"arrow key is ignored, not an esc", "12\x1b[D3\r", "123"},
      {"other control keys and ctrl-z are ignored", "1\x02\x1a\x07\t2\r", "12"},
      {"cyrillic character", "\u0416\r", "\x86"},
  };
  for (const Case& c : cases) {
    const Edited edited = ReadAllLines(c.typed);
    // Exactly one: the end of input right after Enter must not add an empty line.
    ASSERT_EQ(edited.lines.size(), 1u) << c.name;
    EXPECT_EQ(edited.lines[0], c.line) << c.name;
    ASSERT_FALSE(edited.screen.empty()) << c.name;
    EXPECT_EQ(edited.screen[0], Cp866ToUtf8(c.line))
        << c.name << ": the echo shows the line read, in UTF-8";
  }
}

TEST(LineEditor, CtrlDAndCtrlFRetypeThePreviousLine) {
  // Ctrl-D retypes one character of the previous line, Ctrl-F all the rest. Twice Ctrl-D gives
  // "12", which then is the previous line itself. In the last line "x" already stands in the first
  // place, so Ctrl-D continues with "b" and Ctrl-F with "cdefgh"; the second Ctrl-F finds nothing
  // left.
  const Edited edited = ReadAllLines("12345\r\x04\x04\r\x06\rabcdefgh\rx\x04\x06\x06\r");
  EXPECT_EQ(edited.lines, (std::vector<std::string>{"12345", "12", "12", "abcdefgh", "xbcdefgh"}));
  ASSERT_GE(edited.screen.size(), 5u);
  EXPECT_EQ(edited.screen[1], "12");
  EXPECT_EQ(edited.screen[4], "xbcdefgh");
}

TEST(LineEditor, LineIsAtMostOneHundredTwentySixCharacters) {
  // The keys beyond the 126th are dropped, yet Enter still ends the line. The first Ctrl-F then
  // fills the next line to the limit, and the second must not lengthen it.
  const Edited edited = ReadAllLines(std::string(200, '7') + "\r\x06\x06\r");
  ASSERT_EQ(edited.lines.size(), 2u);
  EXPECT_EQ(edited.lines[0], std::string(126, '7'));
  EXPECT_EQ(edited.lines[1], std::string(126, '7'));
  // The echo wraps at the 80th column.
  ASSERT_GE(edited.screen.size(), 2u);
  EXPECT_EQ(edited.screen[0], std::string(80, '7'));
  EXPECT_EQ(edited.screen[1], std::string(46, '7'));
}

TEST(LineEditor, BackspaceErasesAcrossTheWrappedRow) {
  // 80 characters fill the first row and the 81st starts the second. The first backspace clears
  // the second row, and the next has to go back up to the last column of the first, leaving 79.
  const Edited edited = ReadAllLines(std::string(81, '1') + "\b\b\r");
  ASSERT_FALSE(edited.lines.empty());
  ASSERT_FALSE(edited.screen.empty());
  EXPECT_EQ(edited.lines[0], std::string(79, '1'));
  EXPECT_EQ(edited.screen[0], std::string(79, '1'));
}

TEST(LineEditor, EndOfInputCompletesAPartialLine) {
  // Characters typed without Enter still make a line, but an input without any makes none, which
  // is how the reading loop comes to its end.
  EXPECT_EQ(ReadAllLines("12\r34").lines, (std::vector<std::string>{"12", "34"}));
  EXPECT_TRUE(ReadAllLines("").lines.empty());
}

TEST(Console, ReadsTheFirstNumberOfTheFirstLineThatHasOne) {
  // The two blank lines are skipped, and 2.5 is taken from the third. The rest of that line is
  // discarded with it, otherwise the integer read would meet the 7. "$10" is hexadecimal, so it
  // gives 16.
  StringKeys keys("\r  \r 2.5 7 x\r $10 3\r");
  RecordingOutput screen;
  FakeClock clock;
  Console console(keys, screen, clock);
  EXPECT_EQ(console.ReadReal(), 2.5L);
  EXPECT_EQ(console.ReadInteger(), 16);
}

// Runs fn on a console over the given keys; returns the exit code it ended with, or -1.
template <typename Fn>
int ExitCodeOf(const std::string& typed, Fn fn, RecordingOutput* screen_out = nullptr,
               bool typed_ahead = false) {
  StringKeys keys(typed, typed_ahead);
  RecordingOutput screen;
  FakeClock clock;
  Console console(keys, screen, clock);
  // Swallows the report of a run error, which the malformed number would otherwise write among the
  // tests' output.
  struct Quiet : RunErrorSink {
    void WriteRunErrorReport(std::string_view) override {}
  } quiet;
  RunErrorSink* previous = SetRunErrorSink(&quiet);
  // Stays -1 when fn returns normally, so a test that expects an exit fails if none happens.
  int code = -1;
  try {
    fn(console);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  // Put back before the local sink goes out of scope, since the pointer set above would dangle
  // after that.
  SetRunErrorSink(previous);
  // A copy, because the screen itself ends with this function. It is made after the exit was
  // caught, so it includes what was written on the way out.
  if (screen_out != nullptr) *screen_out = screen;
  return code;
}

TEST(Console, WaysOutOfANumberRead) {
  struct Case {
    const char* name;
    std::string typed;
    int code;
  };
  // The two empty lines in the second case are skipped as lines without a number, so it is the end
  // of the input that stops the read, not the first Enter.
  const Case cases[] = {
      {"malformed", "1,5\r", 106},
      {"end of input", "\r\r", kExitEndOfInput},
      {"ctrl-c while typing", "12\x03", kExitCtrlBreak},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeOf(c.typed, [](Console& console) { console.ReadReal(); }), c.code) << c.name;
  }
}

TEST(Console, CtrlBreakWritesCaretC) {
  RecordingOutput screen;
  EXPECT_EQ(ExitCodeOf(
                "1\x03", [](Console& console) { console.ReadLine(); }, &screen),
            kExitCtrlBreak);
  // The mark follows the echoed "1" on the same row, without a line break before it.
  EXPECT_EQ(screen.Rows()[0], "1^C");
}

TEST(Console, CtrlBreakTypedAheadIsNoticedAtTheNextOutput) {
  RecordingOutput screen;
  EXPECT_EQ(ExitCodeOf(
                "1\x03", [](Console& console) { console.Write("text"); }, &screen, true),
            kExitCtrlBreak);
  // The whole output: neither the "1" typed ahead nor "text" appears, so the break is noticed
  // before anything of the write reaches the screen.
  EXPECT_EQ(screen.written, "^C\n");
}

TEST(Console, ReadKeyTakesKeysTypedAheadWithoutEcho) {
  StringKeys keys("2\x1b[Ax", true);
  RecordingOutput screen;
  FakeClock clock;
  Console console(keys, screen, clock);
  // Looking for a Ctrl-Break takes the waiting keys from the source, so the console has to keep
  // them; the reads below show that they are neither lost nor reordered.
  console.Write("listing");  // looks at the keys typed so far
  EXPECT_EQ(console.ReadKey(), '2');
  EXPECT_EQ(console.ReadKey(), '\0');  // a key without a character code
  EXPECT_EQ(console.ReadKey(), 'x');
  EXPECT_EQ(console.ReadKey(), '\0');  // the end of input
  EXPECT_EQ(screen.written, "listing");
}

// ReadAnyKey hands over the keys as they came, typed ahead or not: the cursor keys with their
// scan codes, which ReadKey gives as 0 and a line's editing ignores.
TEST(Console, ReadAnyKeyKeepsTheScanCodesOfTheCursorKeys) {
  // Typed ahead, the keys have passed through the console's own store during the write; otherwise
  // they come straight from the source. The scan codes must survive both ways.
  for (const bool typed_ahead : {true, false}) {
    StringKeys keys("\x1b[D+\x1b[F\x1b[A", typed_ahead);
    RecordingOutput screen;
    FakeClock clock;
    Console console(keys, screen, clock);
    console.Write("listing");
    EXPECT_TRUE(console.ReadAnyKey().IsScan(scancode::kLeft)) << typed_ahead;
    EXPECT_EQ(console.ReadAnyKey(), Key::Char('+')) << typed_ahead;
    EXPECT_TRUE(console.ReadAnyKey().IsScan(scancode::kEnd)) << typed_ahead;
    // The up arrow has no scan code here and arrives as a key without any code. It still differs
    // from the end of input, which ReadKey cannot tell apart from it since it gives 0 for both.
    const Key up = console.ReadAnyKey();
    EXPECT_EQ(up, Key::NoCode()) << typed_ahead;
    EXPECT_EQ(up.scan, 0) << typed_ahead;
    EXPECT_EQ(console.ReadAnyKey(), Key::End()) << typed_ahead;
    EXPECT_EQ(screen.written, "listing") << "no echo";
  }
  // The same left arrow within a line neither moves the cursor nor ends the line: the 2 is simply
  // added after the 1.
  StringKeys keys("1\x1b[D2\r");
  RecordingOutput screen;
  FakeClock clock;
  Console console(keys, screen, clock);
  EXPECT_EQ(console.ReadLine(), "12");
}

TEST(Console, PauseSleepsOnlyForAPositiveTime) {
  StringKeys keys("");
  RecordingOutput screen;
  FakeClock clock;
  Console console(keys, screen, clock);
  console.Pause(0);
  console.Pause(20);
  // A single entry: a pause of 0 does not reach the clock at all, and 20 is handed on unchanged.
  EXPECT_EQ(clock.sleeps, std::vector<int>{20});
}

}  // namespace
}  // namespace fourier
