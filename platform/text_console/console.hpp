// The text console: output with number formats, line input with editing, single keys, pauses,
// Ctrl-Break, and the run-time error report after the pending text.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/exit_codes.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/text_console/key_source.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// The longest line the console reads.
inline constexpr std::size_t kMaxLineLength = 126;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepMs(int ms) = 0;
};

// Sleeps for real.
class SystemClock : public Clock {
 public:
  void SleepMs(int ms) override;
};

// Observes the console's waits, for the pictures to be shown while the program waits.
class ConsoleObserver {
 public:
  virtual ~ConsoleObserver() = default;
  virtual void BeforeWait() = 0;      // the console is about to wait for a key
  virtual void AfterEcho() = 0;       // the echo of a key changed what the output shows
  virtual void PollWhileWaiting() {}  // called now and then while the console waits
};

class Console : public RunErrorSink {
 public:
  Console(KeySource& keys, TextOutput& output, Clock& clock);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Output (UTF-8).
  void ClearScreen();
  void Write(std::string_view utf8);
  void WriteInteger(std::int64_t value);
  void WriteReal(long double value, int width, int decimals);
  void WriteLine(std::string_view utf8 = {});
  void Flush();

  // Reads a line with editing, echoed on the output, the line end included: the keys' characters,
  // in code page 866. nullopt when the input ended before any character of a line was typed.
  std::optional<std::string> ReadLine();

  // Reads the first number of the next line that has one; the rest of that line is dropped.
  // A malformed number is run-time error 106; the end of input ends the program (exit code
  // kExitEndOfInput) with a line on standard error.
  // The report of error 106 names the caller's site.
  long double ReadReal(CodeSite site = {});
  std::int32_t ReadInteger(CodeSite site = {});

  // One key without echo: its code page 866 character; 0 for a key without a character code
  // and at the end of input.
  char ReadKey();
  // One key without echo as it came: a character, a key without a code (with its scan code
  // where the decoder knows one), or Key::End() at the end of input.
  Key ReadAnyKey();

  void Pause(int ms);

  // After the report of a number typed with a decimal comma (1,5) that a point would have made
  // one, a line on standard error says to use a point: for a front end whose standard error a
  // person reads (a terminal's), off by default.
  void HintDecimalPoint(bool hint) { hint_decimal_point_ = hint; }

  // Ends the program with "^C" if Ctrl-Break has been pressed.
  void CheckBreak();

  // Where the characters go from now on (a picture's cells, or back to the terminal).
  void SetOutput(TextOutput& output);
  TextOutput& output() { return *output_; }
  void SetObserver(ConsoleObserver* observer) { observer_ = observer; }

  void WriteRunErrorReport(std::string_view report) override;

 private:
  std::optional<Key> NextKey();
  void Echo(std::string_view cp866);  // the keys' characters
  [[noreturn]] void Break();
  template <typename Number, typename Parse>
  Number ReadNumber(Parse parse, CodeSite site);

  KeySource& keys_;
  TextOutput* output_;
  TextOutput* report_output_;  // the output the report goes to: the one the console began with
  Clock& clock_;
  ConsoleObserver* observer_ = nullptr;
  RunErrorSink* previous_sink_;
  std::deque<Key> typed_ahead_;
  std::string previous_line_;  // what Ctrl-D and Ctrl-F re-type
  bool hint_decimal_point_ = false;
};

// Ctrl-Break as a signal (SIGINT when the terminal is not in raw mode) or a console's control
// event (Windows): the handler only sets a flag that the console looks at, from any thread.
void NoteBreakSignal();
bool BreakSignalled();

}  // namespace fourier
