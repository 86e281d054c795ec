// The command line: with no arguments the program is the plain dialogue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/export.hpp"
#include "console/language.hpp"
#include "platform/presenters/presenters.hpp"

namespace fourier {

inline constexpr int kExitUsage = 2;

struct Options {
  std::optional<std::string> save_pictures;  // directory for picture-K.png
  DisplayKind display = DisplayKind::kAuto;
  std::optional<TerminalProtocol> terminal_graphics;  // nullopt: detected
  Language language = Language::kRussian;
  std::optional<ExportTarget> export_to;  // the numbers behind the pictures
  bool fit = false;                       // the pictures fitted to the interval
  bool help = false;
  bool version = false;
};

// Parses the arguments; on an error returns nullopt with the message to show. FOURIER_DISPLAY,
// FOURIER_TERMINAL_GRAPHICS and FOURIER_LANG give the defaults of --display,
// --terminal-graphics and --lang.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace fourier
