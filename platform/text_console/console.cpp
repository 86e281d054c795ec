// The console's writes, its line editor over the key source, single keys, pauses and the watch
// for Ctrl-Break.
#include "platform/text_console/console.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/text_console/numbers.hpp"

namespace fourier {
namespace {

// Set by a signal handler, or by another thread (the one Windows runs its console control handler
// on, a window's): lock-free, so safe in a handler too.
std::atomic<bool> g_break_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::size_t kTypedAheadLimit = 4096;

bool IsEnter(Key key) {
  return key.Is(keycode::kEnter);
}
bool ErasesLast(Key key) {
  return key.Is(keycode::kBackspace) || key.Is(keycode::kDelete) || key.Is(keycode::kCtrlS);
}
bool ErasesLine(Key key) {
  return key.Is(keycode::kEsc) || key.Is(keycode::kCtrlA);
}
bool IsPrintable(Key key) {
  return key.kind == Key::Kind::kChar && key.code >= 0x20;
}

// A number typed with a decimal comma (1,5) that a point would have made one: a line on
// standard error says so.
template <typename Parse>
void HintAtDecimalPoint(std::string_view token, Parse parse) {
  if (token.find(',') == std::string_view::npos) return;
  std::string with_point(token);
  std::replace(with_point.begin(), with_point.end(), ',', '.');
  if (!parse(with_point)) return;
  constexpr std::string_view kUseAPoint = "дробную часть числа пишите после точки: {number}";
  const std::string hint =
      "fourier: " + Filled(std::string(Translated(kUseAPoint)), "{number}", with_point) + "\n";
  const std::string bytes = Codeset(TerminalCodesetName()).FromUtf8(hint);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

}  // namespace

void NoteBreakSignal() {
  g_break_signalled = true;
}
bool BreakSignalled() {
  return g_break_signalled;
}

void SystemClock::SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Console::Console(KeySource& keys, TextOutput& output, Clock& clock)
    : keys_(keys),
      output_(&output),
      report_output_(&output),
      clock_(clock),
      previous_sink_(SetRunErrorSink(this)) {}

Console::~Console() {
  SetRunErrorSink(previous_sink_);
}

void Console::SetOutput(TextOutput& output) {
  output_->Flush();
  output_ = &output;
}

// Ctrl-Break is noticed at output and key reads: as a signal, or as a Ctrl-C among the keys
// typed so far.
void Console::CheckBreak() {
  if (BreakSignalled()) Break();
  while (typed_ahead_.size() < kTypedAheadLimit) {
    const std::optional<Key> key = keys_.ReadIfReady();
    if (!key) break;
    if (key->Is(keycode::kCtrlC)) Break();
    if (key->kind == Key::Kind::kEnd) break;  // whether the input has ended is asked anew
    typed_ahead_.push_back(*key);
  }
}

void Console::Break() {
  typed_ahead_.clear();
  // The break stays signalled while the "^C" is written: an output that is blocked then
  // waits for it only briefly.
  g_break_signalled = true;
  struct ClearedAfter {
    ~ClearedAfter() { g_break_signalled = false; }
  } cleared;
  output_->Write("^C\n");
  output_->Flush();
  throw ProgramExit{kExitCtrlBreak};
}

void Console::ClearScreen() {
  CheckBreak();
  output_->Clear();
}

void Console::Write(std::string_view utf8) {
  CheckBreak();
  output_->Write(utf8);
}

void Console::WriteInteger(std::int64_t value) {
  Write(std::to_string(value));
}

void Console::WriteReal(long double value, int width, int decimals) {
  Write(FormatReal(value, width, decimals));
}

void Console::WriteLine(std::string_view utf8) {
  Write(utf8);
  output_->Write("\n");
}

void Console::Flush() {
  output_->Flush();
}

void Console::Echo(std::string_view cp866) {
  output_->Write(Cp866ToUtf8(cp866));
  output_->Flush();
  if (observer_ != nullptr) observer_->AfterEcho();
}

// The next key: those typed ahead first, in order. A Ctrl-C key, when its turn comes, or a
// break signal ends the program.
std::optional<Key> Console::NextKey() {
  if (BreakSignalled()) Break();
  if (!typed_ahead_.empty()) {
    const Key key = typed_ahead_.front();
    typed_ahead_.pop_front();
    if (key.Is(keycode::kCtrlC)) Break();
    return key;
  }
  output_->Flush();
  if (observer_ != nullptr) observer_->BeforeWait();
  std::optional<Key> key;
  while (!(key = keys_.Read())) {  // a signal interrupted the wait
    if (BreakSignalled()) Break();
    if (observer_ != nullptr) observer_->PollWhileWaiting();
  }
  if (key->Is(keycode::kCtrlC)) Break();
  return key;
}

std::optional<std::string> Console::ReadLine() {
  std::string line;
  for (;;) {
    const Key key = *NextKey();
    if (key.kind == Key::Kind::kEnd) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (IsEnter(key)) break;
    if (ErasesLast(key) || ErasesLine(key)) {
      const std::size_t keep = ErasesLast(key) && !line.empty() ? line.size() - 1 : 0;
      std::string erase;
      for (std::size_t i = keep; i < line.size(); ++i) erase += "\b \b";
      line.resize(keep);
      if (!erase.empty()) Echo(erase);
      continue;
    }
    std::string typed;
    if (key.Is(keycode::kCtrlD) && line.size() < previous_line_.size()) {
      typed = previous_line_.substr(line.size(), 1);
    } else if (key.Is(keycode::kCtrlF) && line.size() < previous_line_.size()) {
      typed = previous_line_.substr(line.size());
    } else if (IsPrintable(key)) {
      typed.assign(1, static_cast<char>(key.code));
    }
    typed.resize(std::min(typed.size(), kMaxLineLength - line.size()));
    if (typed.empty()) continue;  // other control keys, keys without a code, a full line
    line += typed;
    Echo(typed);
  }
  Echo("\n");
  previous_line_ = line;
  return line;
}

template <typename Number, typename Parse>
Number Console::ReadNumber(Parse parse, CodeSite site) {
  for (;;) {
    const std::optional<std::string> line = ReadLine();
    if (!line) {
      output_->Flush();
      std::fputs("fourier: standard input ended while a number was awaited\n", stderr);
      throw ProgramExit{kExitEndOfInput};
    }
    const std::string_view token = FirstToken(*line);
    if (token.empty()) continue;  // an empty line: keep waiting
    const std::optional<Number> number = parse(token);
    if (number) return *number;
    try {
      RunError(RunErrorCode::kInvalidNumericFormat, site);
    } catch (const ProgramExit&) {  // the report is out: the hint follows it
      if (hint_decimal_point_) HintAtDecimalPoint(token, parse);
      throw;
    }
  }
}

long double Console::ReadReal(CodeSite site) {
  return ReadNumber<long double>(ParseReal, site);
}

std::int32_t Console::ReadInteger(CodeSite site) {
  return ReadNumber<std::int32_t>(ParseInteger, site);
}

char Console::ReadKey() {
  const Key key = ReadAnyKey();
  return key.kind == Key::Kind::kChar ? static_cast<char>(key.code) : '\0';
}

Key Console::ReadAnyKey() {
  return *NextKey();
}

void Console::Pause(int ms) {
  CheckBreak();
  output_->Flush();
  if (ms > 0) clock_.SleepMs(ms);
}

void Console::WriteRunErrorReport(std::string_view report) {
  output_->Flush();
  if (report_output_->WriteRaw(report)) return;
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
}

}  // namespace fourier
