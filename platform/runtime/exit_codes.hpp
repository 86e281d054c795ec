// Every exit code of the program: one row each (its constant, its number, its line in --help),
// from which the constants and the help's list are made.
#pragma once

#include <string_view>

namespace fourier {

// X(name, code, help): the help line is indented under the code when it has a second line.
#define FOURIER_EXIT_CODES(X)                                                            \
  X(kExitNormal, 0, "a normal run")                                                      \
  X(kExitGraphicsFailed, 1, "the pictures cannot be shown (BGI Error: ...)")             \
  X(kExitUsage, 2,                                                                       \
    "a usage error, or a --save-pictures directory or --export file that\n"              \
    "cannot be used")                                                                    \
  X(kExitEndOfInput, 3, "standard input ended while a number was awaited")               \
  X(kExitExportFailed, 4, "the --export file could not be written after the listing")    \
  X(kExitOutputFailed, 5, "standard output could not be written (not a closed pipe)")    \
  X(kExitPictureNotSaved, 6, "a picture or a sound asked for could not be saved")        \
  X(kExitOutOfMemory, 7, "too little memory for the run, even on one thread")            \
  X(kExitInvalidNumber, 106, "a number in an invalid format (Runtime error 106 at ...)") \
  X(kExitOutputClosed, 141, "standard output was closed by its reader")                  \
  X(kExitOverflow, 205, "an l too large to store")                                       \
  X(kExitInvalidOperation, 207, "an l whose grid cannot be formed")                      \
  X(kExitCtrlBreak, 255, "Ctrl-C, or the co-processor declared absent (the variable 87)")

#define FOURIER_EXIT_CONSTANT(name, code, help) inline constexpr int name = code;
FOURIER_EXIT_CODES(FOURIER_EXIT_CONSTANT)
#undef FOURIER_EXIT_CONSTANT

// Not one of the program's own: the code a shell reports for a program that aborts
// (128 + SIGABRT), which the page's run that cannot go on ends with too.
inline constexpr int kExitAborted = 134;

struct ExitCodeEntry {
  int code;
  std::string_view help;
};

#define FOURIER_EXIT_ENTRY(name, code, help) {code, help},
inline constexpr ExitCodeEntry kExitCodes[] = {FOURIER_EXIT_CODES(FOURIER_EXIT_ENTRY)};
#undef FOURIER_EXIT_ENTRY

}  // namespace fourier
