// The command line of the built program: --help, --version, usage errors, and settings shown
// in messages with their control bytes escaped.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::RunProgram;

TEST(CommandLine, HelpVersionAndUsageErrors) {
  for (const char* flag : {"--help", "-h"}) {
    const ProcessResult help = RunProgram({flag}, "");
    EXPECT_EQ(help.exit_code, 0) << flag;
    for (const char* expected : {"--save-pictures=DIR", "-V, --version", "in Russian", "Ctrl-C",
                                 "Ctrl-A", "Enter shows the next", "255  Ctrl-C", "man fourier"}) {
      EXPECT_NE(help.out.find(expected), std::string::npos) << flag << ": " << expected;
    }
    std::istringstream lines(help.out);
    // size() counts bytes, so a letter outside ASCII uses up two or more of the 80; the limit
    // equals screen columns only for ASCII text.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  for (const char* flag : {"--version", "-V"}) {
    const ProcessResult version = RunProgram({flag}, "");
    EXPECT_EQ(version.exit_code, 0) << flag;
    // Searching back from position 0, rfind can match only at the very start: a prefix test that
    // leaves the version number open.
    EXPECT_EQ(version.out.rfind("fourier ", 0), 0u) << flag;
  }
  // The loop deduces the list's type from the first element, which therefore spells it out. In -hx
  // a valid letter precedes a wrong one, and the empty output expected below means that no help
  // may be printed before the error is found.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"},
                                              {"extra"},
                                              {"--save-pictures"},
                                              {"-x"},
                                              {"-hx"},
                                              {"--help=yes"}}) {
    // The input answers a whole dialogue (l = 1, n = 1, mode 1), so an argument wrongly let
    // through would show up as prompts on standard output.
    const ProcessResult run = RunProgram(bad, "1\n1\n1");
    EXPECT_EQ(run.exit_code, 2) << bad[0];
    EXPECT_EQ(run.out, "") << bad[0];
    EXPECT_NE(run.err.find("fourier --help"), std::string::npos) << run.err;
  }
}

TEST(CommandLine, ControlBytesOfSettingsAreEscapedInMessages) {
  // A clipboard write (OSC 52) many terminals would carry out if it reached them.
  const std::string osc = "\x1b]52;c;QUJD\x07";
  // Each control byte becomes four visible characters, with upper-case hex digits; the printable
  // bytes between them stay as they are.
  const std::string shown = "\\x1B]52;c;QUJD\\x07";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string expected;
  };
  // The C1 literal is split after \x9b because the digits 31 would otherwise be read as part of
  // that escape. The bytes E0 80 B5 are an overlong "5", so each is escaped, while the valid Ж
  // stays.
  const Case cases[] = {
      {"--display", {"--display=" + osc}, {}, "unknown display '" + shown + "'"},
      {"--terminal-graphics", {"--terminal-graphics=" + osc}, {}, "'" + shown + "'"},
      {"FOURIER_TERMINAL_GRAPHICS", {}, {"FOURIER_TERMINAL_GRAPHICS=" + osc}, "'" + shown + "'"},
      {"FOURIER_DISPLAY", {}, {"FOURIER_DISPLAY=" + osc}, "'" + shown + "'"},
      {"--save-pictures", {"--save-pictures=/dev/null/" + osc}, {}, "'/dev/null/" + shown + "'"},
      {"an argument", {osc}, {}, "unexpected argument '" + shown + "'"},
      {"an option", {"--" + osc}, {}, "'--" + shown + "'"},
      {"C1 control in UTF-8, and bytes that are no UTF-8",
       {"--display=\xc2\x9b"
        "31m\xff\xe0\x80\xb5 Ж"},
       {},
       "'\\xC2\\x9B31m\\xFF\\xE0\\x80\\xB5 Ж'"},
      // Characters that reorder what follows them, so that the message shows another name;
      // their neighbours in Unicode (U+061B, U+2010, U+202F, U+2070) stay as they are.
      {"bidirectional controls",
       {"--display=\u202Egnp.exe\u061C\u061B\u200E\u200F\u2010\u202A\u202D\u202F\u2066\u2069"
        "\u2070"},
       {},
       "'\\xE2\\x80\\xAEgnp.exe\\xD8\\x9C\u061B\\xE2\\x80\\x8E\\xE2\\x80\\x8F\u2010"
       "\\xE2\\x80\\xAA\\xE2\\x80\\xAD\u202F\\xE2\\x81\\xA6\\xE2\\x81\\xA9\u2070'"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunProgram(c.arguments, "", c.environment);
    EXPECT_EQ(run.exit_code, 2) << c.name;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.name << ": " << run.err;
    // Finding the escaped text does not rule out a raw copy elsewhere in the message. Only ESC and
    // BEL are looked for here; the C1 and bidirectional cases rest on the expected text.
    for (const char control : {'\x1b', '\x07'}) {
      EXPECT_EQ(run.err.find(control), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

}  // namespace
}  // namespace fourier
