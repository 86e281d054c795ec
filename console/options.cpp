// Command-line options with getopt_long.
#include "console/options.hpp"

#include <getopt.h>  // getopt_long

#include <cstdlib>  // std::getenv

namespace fourier {

std::string UsageText() {
  return "Usage: fourier [OPTION]...\n"
         "Shows how a Fourier series approximates the step function on (-l, l).\n"
         "The program asks for l and the number of harmonics, lists the series and plots it.\n"
         "\n"
         "  --display=KIND       where the pictures are shown: auto (the default), terminal,\n"
         "                       window or none; FOURIER_DISPLAY sets the default\n"
         "  --terminal-graphics=PROTOCOL\n"
         "                       how a terminal shows them: auto (detected), kitty, sixel,\n"
         "                       iterm2 or symbols; FOURIER_TERMINAL_GRAPHICS sets the default\n"
         "  --save-pictures=DIR  save every finished picture as DIR/picture-K.png\n"
         "                       (K the order, or 'all' when all are in one picture)\n"
         "  --help               show this help and exit\n"
         "  --version            show the version and exit\n";
}

namespace {

bool SetDisplay(Options& options, std::string_view value, std::string& error) {
  const std::optional<DisplayKind> kind = ParseDisplayKind(value);
  if (!kind) {
    error = "unknown display '" + std::string(value) + "' (auto, terminal, window or none)";
    return false;
  }
  options.display = *kind;
  return true;
}

bool SetTerminalGraphics(Options& options, std::string_view value, std::string& error) {
  bool ok = false;
  options.terminal_graphics = ParseTerminalProtocol(value, ok);
  if (!ok) {
    error = "unknown terminal graphics '" + std::string(value) +
            "' (auto, kitty, sixel, iterm2 or symbols)";
  }
  return ok;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  enum { kSavePictures = 1000, kHelp, kVersion, kDisplay, kTerminalGraphics };
  static const option kLongOptions[] = {
      {"save-pictures", required_argument, nullptr, kSavePictures},
      {"display", required_argument, nullptr, kDisplay},
      {"terminal-graphics", required_argument, nullptr, kTerminalGraphics},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  if (const char* display = std::getenv("FOURIER_DISPLAY"); display && *display) {
    if (!SetDisplay(options, display, error)) return std::nullopt;
  }
  if (const char* graphics = std::getenv("FOURIER_TERMINAL_GRAPHICS"); graphics && *graphics) {
    if (!SetTerminalGraphics(options, graphics, error)) return std::nullopt;
  }
  optind = 1;
  opterr = 0;  // the messages are ours
  for (;;) {
    const int previous = optind;
    const int option = getopt_long(argc, argv, "", kLongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case kSavePictures:
        options.save_pictures = optarg;
        break;
      case kDisplay:
        if (!SetDisplay(options, optarg, error)) return std::nullopt;
        break;
      case kTerminalGraphics:
        if (!SetTerminalGraphics(options, optarg, error)) return std::nullopt;
        break;
      case kHelp:
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      default:
        error = std::string("unrecognised or incomplete option '") +
                (previous < argc ? argv[previous] : "") + "'";
        return std::nullopt;
    }
  }
  if (optind < argc) {
    error = std::string("unexpected argument '") + argv[optind] + "'";
    return std::nullopt;
  }
  return options;
}

}  // namespace fourier
