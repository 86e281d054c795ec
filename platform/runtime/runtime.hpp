// The run-time: how the program ends, and the one-line report of a fatal run-time error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/exit_codes.hpp"

namespace fourier {

// Thrown to end the program with an exit code; main() catches it, so that every
// destructor (the terminal's among them) runs on the way out.
struct ProgramExit {
  int code;
};

// The run-time error numbers the program can meet.
enum class RunErrorCode : int {
  kInvalidNumericFormat = kExitInvalidNumber,
  kFloatingPointOverflow = kExitOverflow,
  kInvalidFloatingPointOperation = kExitInvalidOperation,
};

// Where a run-time error happened: the source file and line of the failing site.
// Defaulted arguments pick up the caller's position.
struct CodeSite {
  const char* file = __builtin_FILE();
  unsigned line = __builtin_LINE();
};

// "SSSS:LLLL": the module of the site (0001 analysis, 0002 console, 0003 plot, 0004 platform,
// 0000 elsewhere) and its source line, both as four upper-case hexadecimal digits.
std::string FormatCodeSite(CodeSite site);

// "Runtime error NNN at SSSS:LLLL." and a line end.
std::string FormatRunErrorReport(RunErrorCode code, CodeSite site);

// Receives the report: the console writes it after its pending text.
class RunErrorSink {
 public:
  virtual ~RunErrorSink() = default;
  virtual void WriteRunErrorReport(std::string_view report) = 0;
};

// Installs the sink for reports (nullptr: standard output). Returns the previous one.
RunErrorSink* SetRunErrorSink(RunErrorSink* sink);

// Writes the report and ends the program with the error number as exit code.
[[noreturn]] void RunError(RunErrorCode code, CodeSite site = {});

// Writes one line (through the sink, after the pending console text) and ends the program
// with the exit code.
[[noreturn]] void Halt(std::string_view line, int exit_code);

}  // namespace fourier
