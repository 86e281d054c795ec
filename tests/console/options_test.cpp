// The command line in process: what each option sets, the variables that give the defaults, the
// messages of a usage error, and --help listing every option and exit code.
#include "console/options.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fourier {
namespace {

// The variables that give defaults, cleared for each case and restored afterwards.
class Environment {
 public:
  // An assignment must use a name from kNames, since the destructor puts back only those. The
  // variables are cleared before the assignments are applied, so a value exported in the calling
  // shell cannot reach a case.
  explicit Environment(const std::vector<std::string>& assignments) {
    for (const char* name : kNames) {
      // The value is copied into saved_ before unsetenv, which may invalidate the pointer getenv
      // returned. A variable set to an empty string is saved too, because getenv gives null only
      // for one that is not set.
      if (const char* value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
    for (const std::string& assignment : assignments) {
      // The split is at the first '=', so "FOURIER_LANG=" sets an empty value, which is not the
      // same as leaving the variable unset. An assignment must contain '=': without one, npos + 1
      // wraps to 0 and the whole text becomes both name and value.
      const std::size_t equals = assignment.find('=');
      setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
  }
  // A name missing from saved_ was not set before, so it is unset again rather than left with the
  // case's value.
  ~Environment() {
    for (const char* name : kNames) {
      const auto saved = saved_.find(name);
      if (saved == saved_.end()) {
        unsetenv(name);
      } else {
        setenv(name, saved->second.c_str(), 1);
      }
    }
  }
  // A copy would restore the same variables a second time when destroyed, perhaps in the middle of
  // another case.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // One list drives both the clearing and the restoring. A new variable that gives a default
  // belongs here, or the tests would depend on the shell that runs them.
  static constexpr const char* kNames[] = {"FOURIER_DISPLAY", "FOURIER_TERMINAL_GRAPHICS",
                                           "FOURIER_LANG", "FOURIER_EXPLORE", "FOURIER_FUNCTION"};
  // Holds an entry just for the variables that were set on construction; absence is what tells the
  // destructor to unset.
  std::map<std::string, std::string> saved_;
};

// ParseOptions on "fourier ARGUMENTS..." (getopt may reorder the copy it is given).
std::optional<Options> Parse(const std::vector<std::string>& arguments, std::string& error) {
  // This vector owns the characters that argv points into. It must be complete before the pointers
  // are taken, because growing it could move the strings. The first word stands in for the program
  // name, which is not parsed as an argument.
  std::vector<std::string> words = {"fourier"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // One more than the words, for the null pointer that ends an argv.
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The count leaves out the closing null: for one argument, argv has three entries and the count
  // passed is 2.
  return ParseOptions(static_cast<int>(words.size()), argv.data(), error);
}

// Taking the table by reference to an array lets the compiler deduce its length, so a table that
// gains rows needs no change here. A value with no row gives "?", which then shows up in the
// failed comparison.
template <typename Value, std::size_t kRows>
std::string NameIn(const NamedValue<Value> (&table)[kRows], Value value) {
  for (const NamedValue<Value>& row : table) {
    if (row.value == value) return std::string(row.name);
  }
  return "?";
}

// The options as one line: display, terminal graphics and language always, the rest when set.
std::string Described(const Options& options) {
  // The fields are written in a fixed order whatever the order of the arguments, so "--explore
  // --fit" and "--fit --explore" both read " fit explore". The expected strings of the cases must
  // follow this order.
  std::string text = "display=" + NameIn(kDisplayKinds, options.display);
  text += " graphics=";
  // An empty optional means no protocol was forced. The cases expect "auto" to bring it back to
  // this state, even after an earlier "symbols".
  text += options.terminal_graphics ? NameIn(kTerminalProtocols, *options.terminal_graphics)
                                    : "detected";
  text += " lang=" + std::string(options.language.code);
  if (options.save_pictures) text += " save=" + *options.save_pictures;
  // A scale of 1 is left out, so "--picture-scale=1" is expected to read exactly like no option at
  // all.
  if (options.picture_scale != 1) text += " scale=" + std::to_string(options.picture_scale);
  if (options.svg_pictures) text += " svg";
  if (options.save_sound) text += " sound=" + *options.save_sound;
  // The default tone is left out as well: "--tone=330 --tone=220" is expected to equal kDefaults,
  // which holds while kDefaultToneHz is 220.
  if (options.tone_hz != kDefaultToneHz) text += " tone=" + std::to_string(options.tone_hz);
  if (options.export_to) {
    text += " export=" + options.export_to->path;
    // The suffix loses its leading dot, so ".json" is shown as "(json)". Showing the format beside
    // the path checks what was chosen when the path has no suffix, as with "-", which gives
    // "(csv)".
    text += "(" + std::string(options.export_to->format->suffix.substr(1)) + ")";
  }
  if (options.fit) text += " fit";
  if (options.explore) text += " explore";
  // The pointer is null until a function is named, so naming the default one still shows in the
  // text.
  if (options.function != nullptr) text += " function=" + std::string(options.function->name);
  if (!options.orders.empty()) {
    text += " orders=";
    for (std::size_t i = 0; i < options.orders.size(); ++i) {
      text += (i > 0 ? "," : "") + std::to_string(options.orders[i]);
    }
  }
  if (options.help) text += " help";
  if (options.version) text += " version";
  return text;
}

// What a command line sets, or its usage error.
std::string Outcome(const std::vector<std::string>& arguments) {
  // The "error: " prefix keeps the two kinds of outcome apart, since a description starts with
  // "display=". The help test below relies on this to tell a rejected option from an accepted one.
  std::string error;
  const std::optional<Options> options = Parse(arguments, error);
  return options ? Described(*options) : "error: " + error;
}

// What Described gives for an empty command line with the variables cleared. Most expected strings
// are built on it, so a changed default is corrected here, and in the cases that spell the line
// out because they change one of its three fields.
const std::string kDefaults = "display=auto graphics=detected lang=ru";
// The rest of the message on a language unknown: the table's codes, and where others come from.
const std::string kLanguageChoices = LanguageChoices() + ", or the code of an installed catalogue)";

TEST(ParseOptions, EachOptionSetsItsOwnField) {
  // It lives to the end of the test, so every case in the loop runs with the variables cleared.
  const Environment none({});
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  // An option given twice keeps its last value, and one set back to its default must leave no
  // trace in the line.
  const Case cases[] = {
      {{}, kDefaults},
      {{"--display=terminal"}, "display=terminal graphics=detected lang=ru"},
      {{"--display", "window"}, "display=window graphics=detected lang=ru"},
      {{"--display=none", "--display=auto"}, kDefaults},  // the last one counts
      {{"--terminal-graphics=sixel"}, "display=auto graphics=sixel lang=ru"},
      {{"--terminal-graphics=symbols", "--terminal-graphics=auto"}, kDefaults},
      {{"--save-pictures=pictures"}, kDefaults + " save=pictures"},
      {{"--save-pictures", "-"}, kDefaults + " save=-"},
      {{"--lang=en"}, "display=auto graphics=detected lang=en"},
      {{"--lang", "ru"}, kDefaults},
      {{"--export=Out.JSON"}, kDefaults + " export=Out.JSON(json)"},
      {{"--export=-"}, kDefaults + " export=-(csv)"},
      {{"--save-sound=sounds"}, kDefaults + " sound=sounds"},
      {{"--save-sound", "s", "--save-pictures=p"}, kDefaults + " save=p sound=s"},
      {{"--tone=440"}, kDefaults + " tone=440"},
      {{"--tone", "50"}, kDefaults + " tone=50"},
      {{"--tone=2000"}, kDefaults + " tone=2000"},
      {{"--tone=0440"}, kDefaults + " tone=440"},
      {{"--tone=330", "--tone=220"}, kDefaults},
      {{"--fit"}, kDefaults + " fit"},
      {{"--explore"}, kDefaults + " explore"},
      {{"--explore", "--fit"}, kDefaults + " fit explore"},
      {{"--function=sawtooth"}, kDefaults + " function=sawtooth"},
      {{"--function", "parabola"}, kDefaults + " function=parabola"},
      // named, the step is chosen (the export names it) though it is the default
      {{"--function=pulse", "--function=step"}, kDefaults + " function=step"},
      {{"--orders=1,3,7,21"}, kDefaults + " orders=1,3,7,21"},
      {{"--picture-scale=3", "--save-pictures=p"}, kDefaults + " save=p scale=3"},
      {{"--picture-scale", "4", "--save-pictures=p"}, kDefaults + " save=p scale=4"},
      {{"--picture-scale=1"}, kDefaults},
      {{"--picture-format=svg", "--save-pictures=p"}, kDefaults + " save=p svg"},
      {{"--picture-format=svg", "--picture-format=png"}, kDefaults},
      // ranges, out of order and twice: ascending, each once
      {{"--orders", "21,1-3,7,2"}, kDefaults + " orders=1,2,3,7,21"},
      {{"--orders=0,100"}, kDefaults + " orders=0,100"},
      {{"--orders=5-5"}, kDefaults + " orders=5"},
      {{"--orders=1-13"}, kDefaults + " orders=1,2,3,4,5,6,7,8,9,10,11,12,13"},
      {{"-h"}, kDefaults + " help"},
      {{"--help"}, kDefaults + " help"},
      {{"-V"}, kDefaults + " version"},
      {{"--version"}, kDefaults + " version"},
      {{"-hV"}, kDefaults + " help version"},
      {{"--fit", "--lang", "en", "--display=none", "--terminal-graphics=kitty", "--export=a.csv"},
       "display=none graphics=kitty lang=en export=a.csv(csv) fit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ParseOptions, UsageErrorsSayWhatWasWrongAndNameTheAlternatives) {
  const Environment none({});
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // The whole message is compared, so a change of wording must be made here too. The "error: "
  // prefix is added in the loop below.
  const Case cases[] = {
      {{"--bogus"}, "unrecognised or incomplete option '--bogus'"},
      {{"-x"}, "unrecognised or incomplete option '-x'"},
      {{"--help=yes"}, "unrecognised or incomplete option '--help=yes'"},
      {{"--save-pictures"}, "unrecognised or incomplete option '--save-pictures'"},
      {{"--fit", "--lang"}, "unrecognised or incomplete option '--lang'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"extra", "--fit"}, "unexpected argument 'extra'"},
      {{"--", "--fit"}, "unexpected argument '--fit'"},
      {{"--display=tv"}, "unknown display 'tv' (auto, terminal, window or none)"},
      {{"--display="}, "unknown display '' (auto, terminal, window or none)"},
      {{"--terminal-graphics=ascii"},
       "unknown terminal graphics 'ascii' (auto, kitty, sixel, iterm2 or symbols)"},
      // A code of no shipped language and of no installed catalogue; the table's codes named.
      {{"--lang=xx"}, "unknown language 'xx' (" + kLanguageChoices},
      {{"--lang=../x"}, "unknown language '../x' (" + kLanguageChoices},
      {{"--tone=49"}, "the tone must be a whole number of hertz from 50 to 2000, not '49'"},
      {{"--tone=2001"}, "the tone must be a whole number of hertz from 50 to 2000, not '2001'"},
      {{"--tone=220.5"}, "the tone must be a whole number of hertz from 50 to 2000, not '220.5'"},
      {{"--tone=-220"}, "the tone must be a whole number of hertz from 50 to 2000, not '-220'"},
      {{"--tone=+220"}, "the tone must be a whole number of hertz from 50 to 2000, not '+220'"},
      {{"--tone="}, "the tone must be a whole number of hertz from 50 to 2000, not ''"},
      {{"--tone=99999999999"},
       "the tone must be a whole number of hertz from 50 to 2000, not '99999999999'"},
      {{"--save-sound"}, "unrecognised or incomplete option '--save-sound'"},
      {{"--export=series.txt"},
       "the export file 'series.txt' must end in .csv or .json (or be - for standard output)"},
      {{"--function=square"},
       "unknown function 'square' (step, sawtooth, triangle, pulse or parabola)"},
      {{"--function=Step"},
       "unknown function 'Step' (step, sawtooth, triangle, pulse or parabola)"},
      {{"--function"}, "unrecognised or incomplete option '--function'"},
      {{"--orders=101"}, "the orders go up to 100, not '101'"},
      {{"--picture-scale=3"}, "--picture-scale needs --save-pictures"},
      {{"--picture-format=svg"}, "--picture-format=svg needs --save-pictures"},
      {{"--picture-format=pdf", "--save-pictures=p"}, "unknown picture format 'pdf' (png or svg)"},
      {{"--picture-scale=5", "--save-pictures=p"},
       "the picture scale must be 1, 2, 3 or 4, not '5'"},
      {{"--picture-scale=0", "--save-pictures=p"},
       "the picture scale must be 1, 2, 3 or 4, not '0'"},
      {{"--picture-scale=", "--save-pictures=p"}, "the picture scale must be 1, 2, 3 or 4, not ''"},
      {{"--picture-scale=22", "--save-pictures=p"},
       "the picture scale must be 1, 2, 3 or 4, not '22'"},
      {{"--orders=1,3-999"}, "the orders go up to 100, not '1,3-999'"},
      {{"--orders=1-14"}, "at most 13 orders can be chosen, not 14 in '1-14'"},
  };
  // These lists fail on their form and share one message that quotes the list. "5-3" fails because
  // a range must not descend. "1000" is expected here as well, whereas "101" and "1,3-999" in the
  // table above get the message about the limit of 100.
  for (const char* list :
       {"", "1,", ",1", "1,,3", "5-3", "1-", "-3", "a", "1.5", "+1", "1 3", "1000"}) {
    EXPECT_EQ(Outcome({std::string("--orders=") + list}),
              "error: the orders must be a list of whole numbers and ranges such as 1,3,7,21 or "
              "1-5, not '" +
                  std::string(list) + "'")
        << list;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome(c.arguments), "error: " + c.error) << ::testing::PrintToString(c.arguments);
  }
}

// A usage error inside a group of short options leaves getopt in the middle of the group: the
// next parse must start afresh rather than take the rest of the old group ("h").
TEST(ParseOptions, AParseAfterAnErrorInAGroupStartsAfresh) {
  const Environment none({});
  // 'x' is the unknown option and 'h' is what remains of the group. The strings and both argv
  // arrays stay alive to the end of the test, so state kept from the first parse would not point
  // at freed memory.
  std::string first[] = {"fourier", "-xh"};
  char* first_argv[] = {first[0].data(), first[1].data(), nullptr};
  std::string error;
  ASSERT_FALSE(ParseOptions(2, first_argv, error));
  EXPECT_EQ(error, "unrecognised or incomplete option '-xh'");
  std::string second[] = {"fourier", "--fit"};
  char* second_argv[] = {second[0].data(), second[1].data(), nullptr};
  const std::optional<Options> options = ParseOptions(2, second_argv, error);
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(options) << error;
  // A leftover "h" would add " help" to the line, so the comparison covers more than the parse
  // succeeding.
  EXPECT_EQ(Described(*options), kDefaults + " fit");
}

TEST(ParseOptions, VariablesGiveTheDefaultsThatTheCommandLineOverrides) {
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    std::string expected;
  };
  // An empty variable counts as unset, unlike an empty option value: "FOURIER_DISPLAY=" gives the
  // defaults while "--display=" is a usage error. A bad value in a variable is reported even when
  // the command line is empty.
  const Case cases[] = {
      {{"FOURIER_DISPLAY=window"}, {}, "display=window graphics=detected lang=ru"},
      {{"FOURIER_DISPLAY=window"}, {"--display=none"}, "display=none graphics=detected lang=ru"},
      {{"FOURIER_TERMINAL_GRAPHICS=kitty"}, {}, "display=auto graphics=kitty lang=ru"},
      {{"FOURIER_TERMINAL_GRAPHICS=kitty"}, {"--terminal-graphics=auto"}, kDefaults},
      {{"FOURIER_LANG=en"}, {}, "display=auto graphics=detected lang=en"},
      {{"FOURIER_LANG=en"}, {"--lang=ru"}, kDefaults},
      {{"FOURIER_DISPLAY=", "FOURIER_TERMINAL_GRAPHICS=", "FOURIER_LANG="}, {}, kDefaults},
      {{"FOURIER_DISPLAY=tv"}, {}, "error: unknown display 'tv' (auto, terminal, window or none)"},
      {{"FOURIER_TERMINAL_GRAPHICS=x"},
       {},
       "error: unknown terminal graphics 'x' (auto, kitty, sixel, iterm2 or symbols)"},
      {{"FOURIER_LANG=xx"}, {}, "error: unknown language 'xx' (" + kLanguageChoices},
      {{"FOURIER_EXPLORE=1"}, {}, kDefaults + " explore"},
      {{"FOURIER_EXPLORE=0"}, {}, kDefaults},
      {{"FOURIER_EXPLORE="}, {}, kDefaults},
      {{"FOURIER_EXPLORE=0"}, {"--explore"}, kDefaults + " explore"},
      {{"FOURIER_EXPLORE=yes"}, {}, "error: FOURIER_EXPLORE must be 0 or 1, not 'yes'"},
      {{"FOURIER_FUNCTION=triangle"}, {}, kDefaults + " function=triangle"},
      {{"FOURIER_FUNCTION=triangle"}, {"--function=pulse"}, kDefaults + " function=pulse"},
      {{"FOURIER_FUNCTION="}, {}, kDefaults},
      {{"FOURIER_FUNCTION=sine"},
       {},
       "error: unknown function 'sine' (step, sawtooth, triangle, pulse or parabola)"},
  };
  for (const Case& c : cases) {
    // Made anew in each round and destroyed at its end, so one case's variables do not carry over
    // into the next.
    const Environment environment(c.environment);
    EXPECT_EQ(Outcome(c.arguments), c.expected) << ::testing::PrintToString(c.environment);
  }
}

// The option headings of --help ("-h, --help", "--display=KIND"): a line that starts with
// one, two spaces before a short name or six before a long one; the description follows it
// (or the next lines, when the heading is too wide).
std::vector<std::string> OptionHeadings(const std::string& usage) {
  // The 10 is the length of "\nOptions:\n", so reading starts at the first line under the title.
  // The empty line after the section ends the loop.
  std::istringstream lines(usage.substr(usage.find("\nOptions:\n") + 10));
  std::vector<std::string> headings;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    // In "  -h, --help" the letter is at index 3 and ", --" at 4 to 7. The size test comes first
    // because compare throws when its start lies past the end of the line.
    const bool with_short_name =
        line.size() > 7 && line.compare(0, 3, "  -") == 0 && line.compare(4, 4, ", --") == 0;
    const bool long_only = line.compare(0, 8, "      --") == 0;
    if (!with_short_name && !long_only) continue;  // a description's next line
    const std::size_t start = with_short_name ? 2 : 6;
    // The heading ends at the first double space after the indentation, so the single space in
    // "-h, --help" does not cut it. When nothing follows the heading, find gives npos and substr
    // stops at the end of the line.
    headings.push_back(line.substr(start, line.find("  ", start) - start));
  }
  return headings;
}

TEST(UsageText, EveryOptionItListsIsOneTheParserTakes) {
  const Environment none({});
  // A value each option's placeholder may stand for.
  const std::map<std::string, std::string> sample_values = {
      {"KIND", "none"},   {"PROTOCOL", "sixel"},   {"DIR", "pictures"},
      {"LANGUAGE", "en"}, {"FILE", "series.json"}, {"HZ", "440"},
      {"NAME", "step"},   {"LIST", "1,3,7,21"},    {"N", "2"},
      {"FORMAT", "svg"},
  };
  const std::vector<std::string> headings = OptionHeadings(UsageText());
  // Without this check, a change in the help's layout that left no headings would let the loop
  // below pass without testing anything.
  for (const char* known : {"-h, --help", "--display=KIND"}) {
    ASSERT_NE(std::find(headings.begin(), headings.end(), known), headings.end())
        << known << " in " << ::testing::PrintToString(headings);
  }
  for (const std::string& heading : headings) {
    std::vector<std::string> spellings;  // "-h" and "--help" from "-h, --help"
    std::istringstream words(heading);
    for (std::string word; words >> word;) {
      if (word.back() == ',') word.pop_back();
      spellings.push_back(word);
    }
    // Taken by value, because the placeholder is replaced in place: "--tone=HZ" becomes
    // "--tone=440".
    for (std::string spelling : spellings) {
      if (const std::size_t equals = spelling.find('='); equals != std::string::npos) {
        const auto sample = sample_values.find(spelling.substr(equals + 1));
        ASSERT_NE(sample, sample_values.end()) << "no sample value for " << spelling;
        spelling = spelling.substr(0, equals + 1) + sample->second;
      }
      // An option that only acts with another is given it.
      std::vector<std::string> arguments = {spelling};
      // rfind with position 0 tests for a prefix. Alone, "--picture-scale=2" would be a usage
      // error, since it needs --save-pictures.
      if (spelling.rfind("--picture-", 0) == 0) arguments.push_back("--save-pictures=pictures");
      const std::string outcome = Outcome(arguments);
      // The baseline includes what the added --save-pictures contributes, so the option under test
      // must change something itself: "--picture-scale=2" has to add " scale=2" after "
      // save=pictures".
      EXPECT_NE(outcome, kDefaults + (arguments.size() > 1 ? " save=pictures" : ""))
          << spelling << " changes nothing";
      // An error also differs from the defaults, so the check above would accept one.
      EXPECT_EQ(outcome.rfind("error", 0), std::string::npos) << spelling << ": " << outcome;
    }
  }
}

// The page passes on only the options of this list: it must be the table --help shows, each with
// whether it takes a value, so that an option added to the table reaches the page unchanged.
TEST(OptionNames, AreTheLongOptionsOfTheHelpWithTheirValues) {
  std::vector<std::pair<std::string, bool>> listed;
  for (const OptionName& option : OptionNames())
    listed.emplace_back(option.name, option.takes_value);
  std::vector<std::pair<std::string, bool>> in_help;
  for (const std::string& heading : OptionHeadings(UsageText())) {
    // Starting at "--" drops the short name: "-h, --help" gives "help".
    const std::size_t dashes = heading.find("--");
    ASSERT_NE(dashes, std::string::npos) << heading;
    const std::string spelling = heading.substr(dashes + 2);
    const std::size_t equals = spelling.find('=');
    // Without '=', equals is npos, so substr keeps the whole name and the flag is false.
    // "display=KIND" gives {"display", true}.
    in_help.emplace_back(spelling.substr(0, equals), equals != std::string::npos);
  }
  // Both lists are sorted because their order may differ; a name listed twice on one side only
  // would still fail the comparison.
  std::sort(listed.begin(), listed.end());
  std::sort(in_help.begin(), in_help.end());
  EXPECT_EQ(listed, in_help);
  // Two empty lists would compare equal, so one option without a value and one with a value are
  // looked for by name.
  EXPECT_NE(std::find(listed.begin(), listed.end(), std::pair<std::string, bool>{"explore", false}),
            listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), std::pair<std::string, bool>{"lang", true}),
            listed.end());
}

TEST(UsageText, ListsEveryExitCodeWithItsMeaningWithinEightyColumns) {
  const std::string usage = UsageText();
  for (const ExitCodeEntry& entry : kExitCodes) {
    std::string line = "  " + std::to_string(entry.code);
    // Padding to 7 characters lines up the meanings: a three-digit code such as 106 takes two
    // spaces before it and two after.
    line.resize(7, ' ');
    // A meaning may run over several lines, and only its first shares the line with the code.
    // Without a newline, find gives npos and the whole text is taken.
    line += entry.help.substr(0, entry.help.find('\n'));
    // The newlines on both sides make this match a complete line, not part of a longer one.
    EXPECT_NE(usage.find("\n" + line + "\n"), std::string::npos) << line;
  }
  std::istringstream lines(usage);
  // size() counts bytes, so a character outside ASCII would count as more than one column.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(usage.rfind("Usage: fourier [OPTION]...\n", 0), 0u);
}

TEST(UsageText, ListsTheExitCodesInAscendingOrder) {
  const std::string usage = UsageText();
  // Only the leading newline is skipped, so the first line read is the title itself; its third
  // character is no digit and it adds no code.
  std::istringstream lines(usage.substr(usage.find("\nExit codes:\n") + 1));
  std::vector<int> codes;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    // A code starts at the third character. stoi skips the spaces before it and stops at the first
    // character after the digits, so the meaning is ignored.
    if (line.size() > 2 && line[2] >= '0' && line[2] <= '9') codes.push_back(std::stoi(line));
  }
  EXPECT_EQ(codes.size(), std::size(kExitCodes));
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  // is_sorted accepts equal neighbours, so repeated codes need their own check; in a sorted list
  // they are adjacent.
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "a code twice";
}

}  // namespace
}  // namespace fourier
