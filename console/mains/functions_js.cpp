// Writes the program's functions as the page's script reads them, made when the page is built:
// each name, and whether the function is even (its series has cosines only, a0 included, so its
// spectrum starts at k = 0). Run under Node.js with the file to write.
#include <cstdio>

#include "analysis/functions.hpp"
#include "platform/web/page_table.hpp"

int main(int argc, char** argv) {
  return fourier::WritePageTable(argc, argv, "functions_js", [](std::FILE* file) {
    std::fputs(
        "// The program's functions (analysis/functions.cpp): each name, and whether it is even,\n"
        "// for the page's script.\n"
        "var FourierFunctions = Object.freeze({\n",
        file);
    for (const fourier::TargetFunction& function : fourier::TargetFunctions()) {
      std::fprintf(file, "  '%.*s': Object.freeze({even: %s}),\n",
                   static_cast<int>(function.name.size()), function.name.data(),
                   function.even ? "true" : "false");
    }
    std::fputs("});\n", file);
  });
}
