// Writes the program's options as the page's script reads them, made when the page is built: the
// page passes on the options of its address that are in this table, and no other parameter. Run
// under Node.js with the file to write.
#include <cstdio>

#include "console/options.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: options_js FILE\n", stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs(
      "// The program's options (console/options.cpp): each long name, and whether it takes a\n"
      "// value, for the page's script.\n"
      "var FourierOptions = Object.freeze({\n",
      file);
  for (const fourier::OptionName& option : fourier::OptionNames()) {
    std::fprintf(file, "  '%s': %s,\n", option.name, option.takes_value ? "true" : "false");
  }
  std::fputs("});\n", file);
  return std::fclose(file) == 0 ? 0 : 1;
}
