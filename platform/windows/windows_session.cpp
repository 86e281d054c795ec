// The console's modes for the run, its control events, and their restoring on every way out.
#include "platform/windows/windows_session.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

// The console as the program found it, written before any handler that reads it is installed.
struct SavedTerminal {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT output_code_page = 0;
  bool input_changed = false;
  bool output_changed = false;
  bool code_page_changed = false;
  std::atomic<bool> restored{true};
};
SavedTerminal g_saved;

HANDLE g_break_event = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      NoteBreakSignal();
      SetEvent(g_break_event);
      return TRUE;
    default:
      // The console window is being closed, or the user logs off: the program ends after this.
      RestoreTerminal();
      return FALSE;
  }
}

// A crash: the console first, then whoever handled crashes before (the system's report).
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  RestoreTerminal();
  return g_previous_filter != nullptr ? g_previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  RestoreTerminal();  // abort() ends the program once this returns
}

// Keys without echo or line editing; Ctrl-C stays a control event; no mouse or window events and
// no keys as escape sequences, only key events.
DWORD RawInputMode(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                              ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_PROCESSED_INPUT;
}

void TakeInput(HANDLE input) {
  if (!GetConsoleMode(input, &g_saved.input_mode)) return;
  g_saved.input = input;
  g_saved.input_changed = SetConsoleMode(input, RawInputMode(g_saved.input_mode)) != 0;
}

// Virtual-terminal sequences where the console has them. Without them the console's own calls
// drive it, and its automatic wrap at the last column is turned off: the text output ends its lines
// itself after the 80th character, as on a terminal.
bool TakeOutput(HANDLE output) {
  if (!GetConsoleMode(output, &g_saved.output_mode)) return false;
  g_saved.output = output;
  const DWORD virtual_terminal = g_saved.output_mode | ENABLE_PROCESSED_OUTPUT |
                                 ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  if (SetConsoleMode(output, virtual_terminal)) {
    g_saved.output_changed = true;
    return true;
  }
  g_saved.output_changed = SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT) != 0;
  return false;
}

// The C library writes bytes (the messages on standard error): UTF-8, as everywhere in the
// program.
void TakeCodePage() {
  g_saved.output_code_page = GetConsoleOutputCP();
  g_saved.code_page_changed = g_saved.output_code_page != 0 &&
                              g_saved.output_code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8);
}

}  // namespace

StreamKind KindOfStream(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return StreamKind::kNone;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return StreamKind::kTerminal;
  return GetFileType(handle) == FILE_TYPE_PIPE ? StreamKind::kPipe : StreamKind::kFile;
}

WindowsSession::WindowsSession()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_kind_(KindOfStream(input_)),
      output_kind_(KindOfStream(output_)),
      error_is_terminal_(KindOfStream(GetStdHandle(STD_ERROR_HANDLE)) == StreamKind::kTerminal) {
  if (g_break_event == nullptr) g_break_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (output_kind_ == StreamKind::kTerminal) {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (GetConsoleScreenBufferInfo(output_, &screen)) text_attributes_ = screen.wAttributes;
  }
  if (input_kind_ == StreamKind::kTerminal) TakeInput(input_);
  if (output_kind_ == StreamKind::kTerminal) virtual_terminal_ = TakeOutput(output_);
  TakeCodePage();
  g_saved.restored = false;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  g_previous_filter = SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);
  static const bool at_exit = std::atexit(RestoreTerminal) == 0;
  static_cast<void>(at_exit);
}

WindowsSession::~WindowsSession() {
  RestoreTerminal();
}

HANDLE WindowsSession::break_event() const {
  return g_break_event;
}

void RestoreTerminal() {
  if (g_saved.restored.exchange(true)) return;
  if (g_saved.input_changed) {
    FlushConsoleInputBuffer(g_saved.input);  // keys typed and never read were the program's
    SetConsoleMode(g_saved.input, g_saved.input_mode);
  }
  if (g_saved.output_changed) SetConsoleMode(g_saved.output, g_saved.output_mode);
  if (g_saved.code_page_changed) SetConsoleOutputCP(g_saved.output_code_page);
}

}  // namespace fourier
