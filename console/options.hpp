// The command line: with no arguments the program is the plain dialogue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/functions.hpp"
#include "analysis/sound.hpp"
#include "console/export.hpp"
#include "console/language.hpp"
#include "platform/presenters/display_kinds.hpp"
#include "platform/runtime/exit_codes.hpp"

namespace fourier {

struct Options {
  std::optional<std::string> save_pictures;  // directory for picture-K.png
  int picture_scale = 1;                     // the saved pictures' pixels as N x N blocks
  bool svg_pictures = false;                 // each saved picture as picture-K.svg as well
  std::optional<std::string> save_sound;     // directory for sound-K.wav
  int tone_hz = kDefaultToneHz;              // the tone the sounds are played at
  DisplayKind display = DisplayKind::kAuto;
  std::optional<TerminalProtocol> terminal_graphics;  // nullopt: detected
  Language language = Language::Of(kRussian);
  std::optional<ExportTarget> export_to;  // the numbers behind the pictures
  bool fit = false;                       // the pictures fitted to the interval
  bool explore = false;                   // the orders explored with keys after the pictures
  std::vector<int> orders;  // the orders chosen with --orders, ascending; empty: all of them
  const TargetFunction* function = nullptr;  // chosen by name; nullptr: the step, unnamed
  bool help = false;
  bool version = false;
};

// Parses the arguments; on an error returns nullopt with the message to show. FOURIER_DISPLAY,
// FOURIER_TERMINAL_GRAPHICS and FOURIER_LANG give the defaults of --display,
// --terminal-graphics and --lang, FOURIER_EXPLORE=1 that of --explore (0 or empty: none).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The most orders --orders takes: one colour each.
inline constexpr std::size_t kMostChosenOrders = 13;

// An --orders list, "1,3,7,21" or with ranges "1-5,9": the orders ascending, each once; nullopt
// with the message for a malformed list, an order above the tables' highest or more than
// kMostChosenOrders of them.
std::optional<std::vector<int>> ParseOrderList(std::string_view list, std::string& error);

// The text of --help.
std::string UsageText();

// An option's long name (without "--") and whether it takes a value, in the table's order: for
// the page, which passes the options of its address on.
struct OptionName {
  const char* name;
  bool takes_value;
};
std::vector<OptionName> OptionNames();

// The command line as both front ends take it: a usage error told on standard error (exit code
// 2), --help and --version answered on standard output (0, or the code of an output that could
// not be written). Nullopt with the exit code when the program ends there; else the options.
std::optional<Options> ParseCommandLine(int argc, char** argv, const char* version, int& exit_code);

}  // namespace fourier
