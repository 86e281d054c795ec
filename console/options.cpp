// Command-line options with getopt_long.
#include "console/options.hpp"

#include <getopt.h>  // getopt_long

namespace fourier {

std::string UsageText() {
  return "Usage: fourier [OPTION]...\n"
         "Shows how a Fourier series approximates the step function on (-l, l).\n"
         "The program asks for l and the number of harmonics, lists the series and plots it.\n"
         "\n"
         "  --save-pictures=DIR  save every finished picture as DIR/picture-K.png\n"
         "                       (K the order, or 'all' when all are in one picture)\n"
         "  --help               show this help and exit\n"
         "  --version            show the version and exit\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  enum { kSavePictures = 1000, kHelp, kVersion };
  static const option kLongOptions[] = {
      {"save-pictures", required_argument, nullptr, kSavePictures},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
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
