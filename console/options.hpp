// The command line: with no arguments the program is the plain dialogue.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fourier {

inline constexpr int kExitUsage = 2;

struct Options {
  std::optional<std::string> save_pictures;  // directory for picture-K.png
  bool help = false;
  bool version = false;
};

// Parses the arguments; on an error returns nullopt with the message to show.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace fourier
