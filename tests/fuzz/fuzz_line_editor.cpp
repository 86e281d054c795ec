// Fuzz target: keys into lines. A line never exceeds 126 characters, and what the echo shows
// after the editing is the line read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console_fakes.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"

namespace {

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fourier;
  testing::StringKeys keys(std::string(reinterpret_cast<const char*>(data), size));
  testing::RecordingOutput screen;
  testing::FakeClock clock;
  Console console(keys, screen, clock);
  try {
    for (;;) {
      const std::size_t first_row = screen.Rows().size() - 1;
      const std::optional<std::string> line = console.ReadLine();
      if (!line) break;
      fuzz::Check(line->size() <= kMaxLineLength);
      for (const char c : *line) fuzz::Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
      // The rows the line took (UTF-8), joined: each row holds 80 characters but the last; the
      // line holds the keys' characters, in code page 866.
      const std::vector<std::string> rows = screen.Rows();
      std::string shown;
      for (std::size_t r = first_row; r + 1 < rows.size(); ++r) {
        std::string row = rows[r];
        if (r + 2 < rows.size()) row.append(kConsoleColumns - CharacterCount(row), ' ');
        shown += row;
      }
      fuzz::Check(TrimRight(shown) == TrimRight(Cp866ToUtf8(*line)));
      fuzz::Check(rows.back().empty());  // the line end moved to a fresh row
    }
  } catch (const ProgramExit& exit) {
    fuzz::Check(exit.code == kExitCtrlBreak);  // a Ctrl-C among the keys
  }
  return 0;
}
