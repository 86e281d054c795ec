// Command-line options with getopt_long, and the text of --help, both from one table.
#include "console/options.hpp"

#include "platform/presenters/window/title_texts.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/quoted.hpp"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string_view>

namespace fourier {
namespace {

// The names of a table's rows for a message: "a, b, c or d", with `first` (if any) ahead.
template <typename Row, std::size_t kRows>
std::string Alternatives(const Row (&table)[kRows], std::string_view Row::*name,
                         std::string_view first = {}) {
  // The views point at the characters of the table's names and of `first`, so nothing is copied
  // until the words are joined. Gathering them first makes the count known, and the join needs it
  // to tell the last word from the others.
  std::vector<std::string_view> names;
  if (!first.empty()) names.push_back(first);
  for (const Row& row : table) names.push_back(row.*name);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes ahead of each word but the first: for three names, i = 1 puts ", " and i
    // = 2, where i + 1 equals the size, puts " or ", giving "a, b or c". Two names give "a or b",
    // and one stands alone.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Serves both FOURIER_DISPLAY and --display. The options change only once the name is recognised,
// and a later call replaces the kind an earlier one set.
bool SetDisplay(Options& options, std::string_view value, std::string& error) {
  const std::optional<DisplayKind> kind = ParseDisplayKind(value);
  if (!kind) {
    error = "unknown display " + Quoted(value) + " (" +
            Alternatives(kDisplayKinds, &NamedValue<DisplayKind>::name) + ")";
    return false;
  }
  options.display = *kind;
  return true;
}

bool SetTerminalGraphics(Options& options, std::string_view value, std::string& error) {
  bool ok = false;
  // An empty result is valid here, as it means that the protocol is detected, so failure comes
  // back separately in `ok`. The field is written before `ok` is looked at; that does no harm,
  // because ParseOptions drops the whole Options when a setter returns false.
  options.terminal_graphics = ParseTerminalProtocol(value, ok);
  if (!ok) {
    error =
        "unknown terminal graphics " + Quoted(value) + " (" +
        Alternatives(kTerminalProtocols, &NamedValue<TerminalProtocol>::name, kDetectedProtocol) +
        ")";
  }
  return ok;
}

// The message for an unknown language is written by ParseLanguage itself, so this setter adds none
// of its own.
bool SetLanguage(Options& options, std::string_view value, std::string& error) {
  std::optional<Language> language = ParseLanguage(value, error);
  if (!language) return false;
  options.language = std::move(*language);
  return true;
}

bool SetFunction(Options& options, std::string_view value, std::string& error) {
  // The lookup's nullptr means failure here, while in Options a nullptr means that no function was
  // named. The two don't mix: a failed lookup ends the parse, so a returned Options holds nullptr
  // only when neither the variable nor the option named a function.
  options.function = FindTargetFunction(value);
  if (options.function == nullptr) {
    error = "unknown function " + Quoted(value) + " (" + NamesOfTargetFunctions() + ")";
    return false;
  }
  return true;
}

// FOURIER_EXPLORE: 1 explores the orders, 0 does not.
bool SetExplore(Options& options, std::string_view value, std::string& error) {
  // Just these two one-character texts are taken; "01", "yes" or " 1" are refused with the
  // message.
  if (value != "0" && value != "1") {
    error = "FOURIER_EXPLORE must be 0 or 1, not " + Quoted(value);
    return false;
  }
  options.explore = value == "1";
  return true;
}

// --tone: a whole number of hertz within the tones the sounds take.
bool SetTone(Options& options, std::string_view value, std::string& error) {
  int hz = 0;
  // std::stoi would take a sign or leading blanks, ignore trailing letters and throw on an empty
  // or huge text, so the characters are checked first. Four digits are enough for the 2000 Hz that
  // --help names as the highest tone: "0220" is read as 220, and "00220" is refused for its
  // length.
  const bool digits =
      !value.empty() && value.size() <= 4 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) hz = std::stoi(std::string(value));
  // `hz` means something only when `digits` holds; otherwise it is still 0 and the first test
  // already refuses the value.
  if (!digits || hz < kLowestToneHz || hz > kHighestToneHz) {
    error = "the tone must be a whole number of hertz from " + std::to_string(kLowestToneHz) +
            " to " + std::to_string(kHighestToneHz) + ", not " + Quoted(value);
    return false;
  }
  options.tone_hz = hz;
  return true;
}

// A whole number of at most three digits, as an order of the list is written.
std::optional<int> OrderNumber(std::string_view text) {
  // std::all_of is true for an empty text, so emptiness needs its own test, or std::stoi would
  // throw. The length limit keeps the number at 999 or below; "007" is read as 7.
  const bool digits =
      !text.empty() && text.size() <= 3 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return std::nullopt;
  return std::stoi(std::string(text));
}

// One item of an order list, "K" or "A-B" (A <= B), added to `orders`.
bool AddOrderItem(std::string_view item, std::set<int>& orders) {
  // Only the first dash splits the item. "1-5" gives the texts "1" and "5"; "-5" has an empty low
  // end and "1-2-3" the high text "2-3", and OrderNumber refuses both. Without a dash, substr
  // takes the whole item, and the high end is the low one.
  const std::size_t dash = item.find('-');
  const std::optional<int> low = OrderNumber(item.substr(0, dash));
  const std::optional<int> high =
      dash == std::string_view::npos ? low : OrderNumber(item.substr(dash + 1));
  if (!low || !high || *low > *high) return false;
  for (int k = *low; k <= *high && k <= kMaxOrder + 1; ++k) orders.insert(k);
  return true;
}

bool SetOrders(Options& options, std::string_view value, std::string& error) {
  // The parsed list replaces the former one, so of two --orders options the last counts; their
  // lists are not merged.
  std::optional<std::vector<int>> orders = ParseOrderList(value, error);
  if (!orders) return false;
  options.orders = std::move(*orders);
  return true;
}

// --picture-scale: 1 ... 4.
bool SetPictureScale(Options& options, std::string_view value, std::string& error) {
  // The size is tested first, so value[0] is not read from an empty text. With one character from
  // '1' to '4', subtracting '0' below gives the number: '3' becomes 3.
  if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
    error = "the picture scale must be 1, 2, 3 or 4, not " + Quoted(value);
    return false;
  }
  options.picture_scale = value[0] - '0';
  return true;
}

// --picture-format: png (the pictures alone) or svg (each as SVG as well).
bool SetPictureFormat(Options& options, std::string_view value, std::string& error) {
  if (value != "png" && value != "svg") {
    error = "unknown picture format " + Quoted(value) + " (png or svg)";
    return false;
  }
  // Both names write the field, so a later --picture-format=png takes back an earlier svg.
  options.svg_pictures = value == "svg";
  return true;
}

// The options that only make sense together with another.
bool CheckCombinations(const Options& options, std::string& error) {
  // What counts is the value, not whether the option was given: --picture-scale=1 without
  // --save-pictures passes, because it asks for the default. The same holds for
  // --picture-format=png below.
  if (options.picture_scale != 1 && !options.save_pictures) {
    error = "--picture-scale needs --save-pictures";
    return false;
  }
  if (options.svg_pictures && !options.save_pictures) {
    error = "--picture-format=svg needs --save-pictures";
    return false;
  }
  return true;
}

// One option: its names, its value, its lines in --help and what it does to the options.
struct OptionEntry {
  // Must not be nullptr: getopt_long takes an entry without a name as the end of its list, and the
  // rows after it would be unknown.
  const char* name;        // the long name, without "--"
  char short_name;         // 0: none
  // This one field decides three things: whether getopt_long demands a value, whether the heading
  // in --help shows "=KIND" or the like, and what OptionNames reports as takes_value.
  const char* value_name;  // nullptr: the option takes no value
  const char* help;        // lines joined by '\n', indented under the option in --help
  // Gets getopt_long's optarg, so `value` is a text in rows with a value name and nullptr in the
  // others, whose functions ignore it. False ends the parse, and `error` must then hold the
  // message.
  bool (*apply)(Options& options, const char* value, std::string& error);
};

// Every option of the program. Adding one is one row here (the manual page and the bash
// completion list them as well).
const OptionEntry kOptionTable[] = {
    {"display", 0, "KIND",
     "where the pictures are shown: auto (the default),\n"
     "terminal, window or none; the variable\n"
     "FOURIER_DISPLAY sets the default",
     [](Options& options, const char* value, std::string& error) {
       return SetDisplay(options, value, error);
     }},
    {"terminal-graphics", 0, "PROTOCOL",
     "how a terminal shows them: auto (detected), kitty,\n"
     "sixel, iterm2 or symbols; the variable\n"
     "FOURIER_TERMINAL_GRAPHICS sets the default",
     [](Options& options, const char* value, std::string& error) {
       return SetTerminalGraphics(options, value, error);
     }},
    {"save-pictures", 0, "DIR",
     "save every finished picture as DIR/picture-K.png\n"
     "(K the order, or 'all' when all are in one picture;\n"
     "explore-K.png and spectrum-K.png with --explore)",
     [](Options& options, const char* value, std::string&) {
       options.save_pictures = value;
       return true;
     }},
    {"picture-scale", 0, "N",
     "save the pictures N times as wide and high (1 ... 4,\n"
     "1 by default), each pixel an N x N block: crisp\n"
     "pixels for slides (needs --save-pictures)",
     [](Options& options, const char* value, std::string& error) {
       return SetPictureScale(options, value, error);
     }},
    {"picture-format", 0, "FORMAT",
     "png (the default) or svg: each saved picture as\n"
     "SVG as well, picture-K.svg beside picture-K.png, its\n"
     "curves as paths and texts as text (needs\n"
     "--save-pictures)",
     [](Options& options, const char* value, std::string& error) {
       return SetPictureFormat(options, value, error);
     }},
    {"save-sound", 0, "DIR",
     "save the sound of every finished picture's order as\n"
     "DIR/sound-K.wav (sound-all.wav: the highest order\n"
     "drawn; with --explore every order shown), 1.5 s of\n"
     "16-bit mono at 44100 samples a second",
     [](Options& options, const char* value, std::string&) {
       options.save_sound = value;
       return true;
     }},
    {"tone", 0, "HZ",
     "the tone the sounds are played at, 50 ... 2000 Hz\n"
     "(220 by default): one period 2l of the series per\n"
     "cycle; harmonics that reach 22050 Hz are left out",
     [](Options& options, const char* value, std::string& error) {
       return SetTone(options, value, error);
     }},
    {"lang", 0, "LANGUAGE",
     "the language of the texts, whatever the locale:\n"
     "{languages}\n"
     "(auto: as the locale's variables say), or the\n"
     "code of another installed catalogue; ru is the\n"
     "default, and the variable FOURIER_LANG sets\n"
     "another",
     [](Options& options, const char* value, std::string& error) {
       return SetLanguage(options, value, error);
     }},
    {"export", 0, "FILE",
     "after the listing, write the coefficients, their\n"
     "exact bits, the integrals and each order's\n"
     "overshoot and error to FILE, whose name must end\n"
     "in .csv or .json (the format it is written in);\n"
     "- writes CSV to standard output at the end",
     [](Options& options, const char* value, std::string& error) {
       // The target is stored and then asked whether it is there; when it isn't, the message comes
       // from ParseExportTarget.
       options.export_to = ParseExportTarget(value, error);
       return options.export_to.has_value();
     }},
    {"fit", 0, nullptr,
     "fit the pictures to (-l, l) across and -1.5 ... 1.5\n"
     "up, with a grid at round steps and its values",
     [](Options& options, const char*, std::string&) {
       options.fit = true;
       return true;
     }},
    {"explore", 0, nullptr,
     "after the pictures, explore the orders: the picture\n"
     "of one order with its largest value and its error,\n"
     "stepped with the keys, and the coefficients'\n"
     "spectrum; FOURIER_EXPLORE=1 sets the default",
     [](Options& options, const char*, std::string&) {
       // The flag can only be switched on here, so --explore wins over FOURIER_EXPLORE=0, while no
       // option takes back FOURIER_EXPLORE=1.
       options.explore = true;
       return true;
     }},
    {"function", 0, "NAME",
     "the function whose series is shown: step (the\n"
     "default, -1 for x < 0, +1 for x >= 0), sawtooth\n"
     "(x/l), triangle (1 - 2|x|/l), pulse (+1 for\n"
     "|x| < l/2, -1 elsewhere) or parabola ((x/l)^2);\n"
     "the variable FOURIER_FUNCTION sets the default",
     [](Options& options, const char* value, std::string& error) {
       return SetFunction(options, value, error);
     }},
    {"orders", 0, "LIST",
     "the orders mode 1 draws, each in its colour with a\n"
     "legend, and mode 2 and the exploring step through:\n"
     "e.g. 1,3,7,21 or 1-5, at most 13, none above n",
     [](Options& options, const char* value, std::string& error) {
       return SetOrders(options, value, error);
     }},
    {"help", 'h', nullptr, "show this help and exit",
     [](Options& options, const char*, std::string&) {
       // Only noted here: the remaining arguments are still parsed, and an error in them is
       // reported instead of the help. ParseCommandLine answers the flag afterwards.
       options.help = true;
       return true;
     }},
    {"version", 'V', nullptr, "show the version and exit",
     [](Options& options, const char*, std::string&) {
       options.version = true;
       return true;
     }},
};

constexpr int kFirstLongOnlyCode = 1000;  // getopt_long's code of a row without a short name

// Gives each row the number getopt_long returns for it. A short name is its own code, so -h and
// --help both arrive as 'h' (104); a row without one gets 1000 plus its index, --display 1000 and
// --terminal-graphics 1001. Those lie above every char, and so apart from the short names and from
// getopt's '?' and ':'.
int OptionCode(int row) {
  const char short_name = kOptionTable[row].short_name;
  return short_name != 0 ? short_name : kFirstLongOnlyCode + row;
}

// The inverse of OptionCode. getopt_long's '?' (unknown option) and ':' (missing value) belong to
// no row, so they come out as nullptr, which ParseOptions takes as the error. A row must therefore
// not use either character as its short name.
const OptionEntry* FindByCode(int code) {
  for (int row = 0; row < static_cast<int>(std::size(kOptionTable)); ++row) {
    if (OptionCode(row) == code) return &kOptionTable[row];
  }
  return nullptr;
}

// "  -h, --help" or "      --display=KIND".
std::string OptionHeading(const OptionEntry& entry) {
  // Both beginnings are six characters wide, so the long names line up whether or not a short one
  // stands before them.
  std::string heading =
      entry.short_name != 0 ? std::string("  -") + entry.short_name + ", " : "      ";
  heading += std::string("--") + entry.name;
  if (entry.value_name != nullptr) heading += std::string("=") + entry.value_name;
  return heading;
}

// Appends the heading and, in a column beside it, the lines of `help` (each next one under the
// first); a heading too wide for the column stands on a line of its own.
void AppendColumned(std::string& text, std::string heading, std::string_view help,
                    std::size_t column) {
  // At least two blanks must separate heading and help. With column 27, "
  // --save-pictures=DIR" has 25 characters and just fits; "      --picture-format=FORMAT" has 29
  // and gets its own line. The test also keeps the subtraction below from wrapping round, as the
  // sizes are unsigned.
  if (heading.size() + 2 > column) {
    text += heading + "\n";
    heading.clear();
  }
  for (;;) {
    const std::size_t end = help.find('\n');
    // The heading is emptied after the first line, so the later lines are padded by the full
    // column and stand under the first.
    text += heading + std::string(column - heading.size(), ' ');
    text += help.substr(0, end);
    text += '\n';
    heading.clear();
    // Tested before remove_prefix, since `end + 1` would wrap to 0 for npos and the loop would not
    // end. Each line gets its '\n' here, so a help text ending in one would add a line of blanks.
    if (end == std::string_view::npos) break;
    help.remove_prefix(end + 1);
  }
}

// The widest line of an option's help, as the table's texts keep it: --help stays within 80
// columns.
constexpr std::size_t kHelpWidth = 50;

// A list of words ("ru, en, de or auto") in lines of at most kHelpWidth, each broken after a
// word's comma.
std::string WrappedList(std::string_view list) {
  std::string text;
  std::size_t line_start = 0;
  while (!list.empty()) {
    const std::size_t comma = list.find(", ");
    // A word keeps its comma but not the blank after it. The end of the list has no comma, so "de
    // or auto" stays together as one word.
    const std::size_t word_end = comma == std::string_view::npos ? list.size() : comma + 1;
    const std::string_view word = list.substr(0, word_end);
    // The 1 is the blank before the word: on a line of 45 characters a word of 4 fits (50) and one
    // of 5 starts a new line (51). The first condition keeps a word wider than the limit from
    // leaving an empty line ahead of it.
    if (text.size() > line_start && text.size() - line_start + 1 + word.size() > kHelpWidth) {
      text += '\n';
      line_start = text.size();
    } else if (text.size() > line_start) {
      text += ' ';
    }
    text += word;
    // Skips the word and the blank after its comma. The last word has no such blank, and the
    // minimum keeps remove_prefix within the text.
    list.remove_prefix(std::min(list.size(), word_end + 1));
  }
  return text;
}

// The help of an option, with "{languages}" (if any) replaced by the codes of the languages.
std::string Expanded(std::string_view help) {
  std::string text(help);
  constexpr std::string_view kLanguagesField = "{languages}";
  // Replaces the first field found; a text without it passes unchanged. The field should have a
  // line of the help to itself, because WrappedList counts its width from the start of a line.
  if (const std::size_t at = text.find(kLanguagesField); at != std::string::npos) {
    text.replace(at, kLanguagesField.size(), WrappedList(LanguageChoices()));
  }
  return text;
}

// The options' part of --help: each heading with its description in a column beside it.
std::string OptionsHelp() {
  std::string text;
  for (const OptionEntry& entry : kOptionTable) {
    // Column 27 and the 50 characters of kHelpWidth make lines of at most 77. The expanded text is
    // a temporary that lives until the call returns, long enough for the view AppendColumned takes
    // of it.
    AppendColumned(text, OptionHeading(entry), Expanded(entry.help), 27);
  }
  return text;
}

constexpr const char* kAboutHelp =
    "Usage: fourier [OPTION]...\n"
    "Shows how a Fourier series approximates the step function f(x) = -1 for x < 0,\n"
    "+1 for x >= 0 (or another, with --function) on the interval (-l, l). The\n"
    "dialogue is in Russian: the program asks for l and for the number n of\n"
    "harmonics (1 to 100), lists the series, and asks how to draw it: all partial\n"
    "sums in one picture, or one picture per order.\n";

constexpr const char* kKeysHelp =
    "Keys:\n"
    "  typing a number    Backspace or Ctrl-S deletes a character, Esc or Ctrl-A the\n"
    "                     line; Ctrl-D and Ctrl-F re-type one or all remaining\n"
    "                     characters of the previous line; Enter ends the line\n"
    "  after the listing  1 all pictures at once, 2 one picture per order,\n"
    "                     any other key ends the run\n"
    "  between pictures   Enter shows the next one\n"
    "  exploring          Left or - one order down, Right or + one up, Home order 0,\n"
    "  (--explore)        End order n, s the spectrum or the curve, p plays the order\n"
    "                     and f the function (any key stops a sound), h shows the\n"
    "                     order's own term, g the Gibbs line and the envelope, z\n"
    "                     magnifies the jump; Esc, q or Enter ends the run\n"
    "  at any time        Ctrl-C ends the program (writes ^C)\n";

// "Exit codes:" and a line per code with its meaning beside it, from the table of exit codes.
std::string ExitCodesHelp() {
  std::string text = "Exit codes:\n";
  for (const ExitCodeEntry& entry : kExitCodes) {
    // Two blanks and a code of three digits make 5 characters, which with the two blanks of
    // separation just fill the column of 7.
    AppendColumned(text, "  " + std::to_string(entry.code), entry.help, 7);
  }
  return text;
}

// Where a user finds more: Windows has no manual pages, and README.txt is beside fourier.exe.
#ifdef _WIN32
constexpr const char* kMoreHelp = "README.txt beside the program tells more\n";
#else
constexpr const char* kMoreHelp = "The manual page tells more: man fourier\n";
#endif

}  // namespace

std::string UsageText() {
  // The first piece is made a std::string because two plain character pointers can't be added. The
  // line about the window continues the list of keys, so it must directly follow kKeysHelp; its
  // key names are asked for at run time.
  return std::string(kAboutHelp) + "\nOptions:\n" + OptionsHelp() + "\n" + kKeysHelp +
         "  in the window      at the end of the run, " + ClosingKeyList(" or ") + " closes it\n" +
         "\n" + ExitCodesHelp() + "\n" + kMoreHelp;
}

std::optional<std::vector<int>> ParseOrderList(std::string_view list, std::string& error) {
  // The set both sorts and drops repeats: "3,1-2,3" becomes 1, 2, 3. The limit on the number of
  // orders thus counts different orders, not items.
  std::set<int> orders;
  std::string_view rest = list;
  bool well_formed = !list.empty();
  while (well_formed) {
    const std::size_t comma = rest.find(',');
    // The item is checked before the search for a further comma ends the loop, so the last one is
    // checked too. After "1," the rest is empty and goes round once more, where AddOrderItem
    // refuses it; so a trailing or doubled comma is malformed.
    well_formed = AddOrderItem(rest.substr(0, comma), orders);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!well_formed) {
    error = "the orders must be a list of whole numbers and ranges such as 1,3,7,21 or 1-5, not " +
            Quoted(list);
  } else if (*orders.rbegin() > kMaxOrder) {
    error = "the orders go up to " + std::to_string(kMaxOrder) + ", not " + Quoted(list);
  } else if (orders.size() > kMostChosenOrders) {
    error = "at most " + std::to_string(kMostChosenOrders) + " orders can be chosen, not " +
            std::to_string(orders.size()) + " in " + Quoted(list);
  } else {
    return std::vector<int>(orders.begin(), orders.end());
  }
  return std::nullopt;
}

// The names point into the option table, which lasts as long as the program, so the caller need
// not copy them.
std::vector<OptionName> OptionNames() {
  std::vector<OptionName> names;
  for (const OptionEntry& entry : kOptionTable)
    names.push_back({entry.name, entry.value_name != nullptr});
  return names;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  std::vector<option> long_options;
  std::string short_options = ":";  // ':' first: a missing value is reported, not guessed
  for (int row = 0; row < static_cast<int>(std::size(kOptionTable)); ++row) {
    const OptionEntry& entry = kOptionTable[row];
    const int has_value = entry.value_name != nullptr ? required_argument : no_argument;
    // With a nullptr as the flag, getopt_long returns the row's code instead of storing it, and
    // FindByCode leads from there back to the row.
    long_options.push_back({entry.name, has_value, nullptr, OptionCode(row)});
    if (entry.short_name != 0) {
      // With the table's two short names the string becomes ":hV"; a short name with a value would
      // be followed by a colon of its own.
      short_options += entry.short_name;
      if (has_value == required_argument) short_options += ':';
    }
  }
  // getopt_long is given no count: an entry of zeros marks the end of the array.
  long_options.push_back({nullptr, 0, nullptr, 0});

  Options options;
  // The variables come before the arguments and go through the same setters, so an option on the
  // command line overrides its variable. An empty variable counts as unset. A bad value in one
  // ends the parse before the arguments are read.
  if (const char* display = std::getenv("FOURIER_DISPLAY"); display && *display) {
    if (!SetDisplay(options, display, error)) return std::nullopt;
  }
  if (const char* graphics = std::getenv("FOURIER_TERMINAL_GRAPHICS"); graphics && *graphics) {
    if (!SetTerminalGraphics(options, graphics, error)) return std::nullopt;
  }
  if (const char* language = std::getenv("FOURIER_LANG"); language && *language) {
    if (!SetLanguage(options, language, error)) return std::nullopt;
  }
  if (const char* explore = std::getenv("FOURIER_EXPLORE"); explore && *explore) {
    if (!SetExplore(options, explore, error)) return std::nullopt;
  }
  if (const char* function = std::getenv("FOURIER_FUNCTION"); function && *function) {
    if (!SetFunction(options, function, error)) return std::nullopt;
  }
  optind = 0;  // not 1: getopt forgets where a previous parse stopped (glibc, musl)
  opterr = 0;  // the messages are ours
  for (;;) {
    // Kept for the message, because getopt_long moves optind on as it reads. On the first round
    // optind is 0, and the maximum makes it 1, the word after the program's name.
    const int previous = std::max(optind, 1);  // the word getopt is about to read
    const int code = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const OptionEntry* entry = FindByCode(code);
    if (entry == nullptr) {
      error = "unrecognised or incomplete option " + Quoted(previous < argc ? argv[previous] : "");
      return std::nullopt;
    }
    // Options are applied in the order getopt_long delivers them, so when one is repeated its last
    // value stays.
    if (!entry->apply(options, optarg, error)) return std::nullopt;
  }
  // What getopt_long leaves from optind on are words that are no options, and the program takes
  // none.
  if (optind < argc) {
    error = "unexpected argument " + Quoted(argv[optind]);
    return std::nullopt;
  }
  // Checked after the loop, so --picture-scale may stand before or after the --save-pictures it
  // needs.
  if (!CheckCombinations(options, error)) return std::nullopt;
  return options;
}

namespace {

// The help and version texts; a standard output that cannot take them is a failure.
int WriteText(const std::string& text) {
  // fputs may only fill the buffer, so a full disk or a closed pipe can show up first at the
  // flush; both results are needed to know that the text went out.
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  // Saved at once, since the fprintf below can change errno before the exit code is chosen from
  // it. EPIPE, a pipe whose reader has gone, has a code of its own.
  const int error = errno;
  std::fprintf(stderr, "fourier: cannot write to standard output: %s\n", std::strerror(error));
  return error == EPIPE ? kExitOutputClosed : kExitOutputFailed;
}

}  // namespace

std::optional<Options> ParseCommandLine(int argc, char** argv, const char* version,
                                        int& exit_code) {
  std::string error;
  // Three of the four outcomes set `exit_code` and end in nullopt: an error, --help and --version,
  // with the help going first if both are given. When the options are returned, `exit_code` is
  // left as the caller set it.
  std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "fourier: %s\nTry 'fourier --help'.\n", error.c_str());
    exit_code = kExitUsage;
  } else if (options->help) {
    exit_code = WriteText(UsageText());
  } else if (options->version) {
    exit_code = WriteText(std::string("fourier ") + version + "\n");
  } else {
    return options;
  }
  return std::nullopt;
}

}  // namespace fourier
