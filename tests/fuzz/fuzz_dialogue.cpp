// Fuzz target: the whole dialogue and its pictures on a byte string, with the headless screen.
// It ends normally or with one of the documented exit codes, and nothing else.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/dialogue.hpp"
#include "console_fakes.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/graphics/graphics.hpp"

namespace {

// Larger grids are the same code with more steps, and only slow the search down.
constexpr std::int32_t kLargestGrid = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fourier;
  testing::StringKeys keys(std::string(reinterpret_cast<const char*>(data), size));
  testing::RecordingOutput text;
  testing::FakeClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  fuzz::QuietReports quiet;
  RunErrorSink* previous = SetRunErrorSink(&quiet);
  int code = 0;
  try {
    SeriesSetup setup;
    AskInterval(console, setup);
    if (std::abs(std::int64_t{setup.m}) <= kLargestGrid) {
      AskHarmonics(console, setup);
      ListSeries(console, setup);
      ShowGraphs(AskDisplay(console), setup, graphics, console);
      fuzz::Check(setup.n <= kMaxOrder);
    }
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  SetRunErrorSink(previous);
  fuzz::Check(code == 0 || code == 106 || code == 205 || code == 207 || code == kExitEndOfInput ||
              code == kExitCtrlBreak);
  return 0;
}
