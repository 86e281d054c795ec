// The command line: with no arguments the program is the plain dialogue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/presenters/presenters.hpp"

namespace fourier {

inline constexpr int kExitUsage = 2;

struct Options {
  std::optional<std::string> save_pictures;  // directory for picture-K.png
  DisplayKind display = DisplayKind::kAuto;
  std::optional<TerminalProtocol> terminal_graphics;  // nullopt: detected
  bool help = false;
  bool version = false;
};

// Parses the arguments; on an error returns nullopt with the message to show. FOURIER_DISPLAY
// and FOURIER_TERMINAL_GRAPHICS give the defaults of --display and --terminal-graphics.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace fourier
