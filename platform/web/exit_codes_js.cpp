// Writes the program's exit codes as the page's script reads them, made when the page is built:
// one table for the program and the page. Run under Node.js with the file to write.
#include <cstdio>

#include "platform/runtime/exit_codes.hpp"
#include "platform/web/page_table.hpp"

int main(int argc, char** argv) {
  return fourier::WritePageTable(argc, argv, "exit_codes_js", [](std::FILE* file) {
    std::fputs(
        "// The program's exit codes (platform/runtime/exit_codes.hpp), for the page's script.\n"
        "var FourierExitCodes = Object.freeze({\n",
        file);
#define FOURIER_EXIT_JS(name, code, help) std::fprintf(file, "  %s: %d,\n", #name, code);
    FOURIER_EXIT_CODES(FOURIER_EXIT_JS)
#undef FOURIER_EXIT_JS
    std::fprintf(file, "  kExitAborted: %d,\n});\n", fourier::kExitAborted);
  });
}
