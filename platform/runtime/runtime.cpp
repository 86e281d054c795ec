// The run-time error report and the program's way out through the installed sink.
#include "platform/runtime/runtime.hpp"

#include <cstdio>
#include <cstring>

namespace fourier {
namespace {

RunErrorSink* g_sink = nullptr;

// The module is the source folder named last in the file's path, so that the folder the
// project itself was cloned into does not count.
unsigned ModuleOf(const char* file) {
  struct Module {
    const char* folder;
    unsigned id;
  };
  static constexpr Module kModules[] = {
      {"/analysis/", 1}, {"/console/", 2}, {"/plot/", 3}, {"/platform/", 4}};
  unsigned id = 0;
  const char* last = nullptr;
  for (const Module& module : kModules) {
    for (const char* at = file; at != nullptr && (at = std::strstr(at, module.folder)); ++at) {
      if (last == nullptr || at > last) {
        last = at;
        id = module.id;
      }
    }
  }
  return id;
}

}  // namespace

std::string FormatCodeSite(CodeSite site) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", ModuleOf(site.file) & 0xFFFFu, site.line & 0xFFFFu);
  return text;
}

std::string FormatRunErrorReport(RunErrorCode code, CodeSite site) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", static_cast<int>(code));
  return std::string("Runtime error ") + number + " at " + FormatCodeSite(site) + ".\n";
}

RunErrorSink* SetRunErrorSink(RunErrorSink* sink) {
  RunErrorSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

void Halt(std::string_view line, int exit_code) {
  if (g_sink != nullptr) {
    g_sink->WriteRunErrorReport(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  throw ProgramExit{exit_code};
}

void RunError(RunErrorCode code, CodeSite site) {
  Halt(FormatRunErrorReport(code, site), static_cast<int>(code));
}

}  // namespace fourier
