// The common part of the programs that write one of the program's tables for the page's script
// at build time, run under Node.js with the file to write.
#pragma once

#include <cstdio>

namespace fourier {

// Opens the one file named on the command line, lets `write` fill it and closes it; the exit
// code: 2 for a wrong command line, 1 for a file that cannot be written, else 0.
template <typename Write>
int WritePageTable(int argc, char** argv, const char* program, Write write) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", program);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  write(file);
  return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace fourier
