// What the fuzz targets share: an invariant check that stops the run, and a sink that keeps the
// run-time error reports out of the fuzzer's output.
#pragma once

#include <cstdlib>
#include <string_view>

#include "platform/runtime/runtime.hpp"

namespace fourier::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

struct QuietReports : RunErrorSink {
  void WriteRunErrorReport(std::string_view) override {}
};

}  // namespace fourier::fuzz
