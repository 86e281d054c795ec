// Writes the program's options as the page's script reads them, made when the page is built: the
// page passes on the options of its address that are in this table, and no other parameter. Run
// under Node.js with the file to write.
#include <cstdio>

#include "console/options.hpp"
#include "platform/web/page_table.hpp"

int main(int argc, char** argv) {
  return fourier::WritePageTable(argc, argv, "options_js", [](std::FILE* file) {
    std::fputs(
        "// The program's options (console/options.cpp): each long name, and whether it takes a\n"
        "// value, for the page's script.\n"
        "var FourierOptions = Object.freeze({\n",
        file);
    for (const fourier::OptionName& option : fourier::OptionNames()) {
      std::fprintf(file, "  '%s': %s,\n", option.name, option.takes_value ? "true" : "false");
    }
    std::fputs("});\n", file);
  });
}
