// The console's text written to a Windows console or to a pipe's bytes.
#include "platform/windows/windows_text_output.hpp"

#include <algorithm>
#include <cerrno>

#include "platform/files/wide.hpp"

namespace fourier {
namespace {

ScreenText::Screen ScreenOf(WindowsTextOutput::Mode mode) {
  return mode == WindowsTextOutput::Mode::kVirtualTerminal ? ScreenText::Screen::kAnsi
                                                           : ScreenText::Screen::kPlain;
}

// A failed write of standard output: nobody reads it any more (a closed pipe, a console that
// went away), or another failure with the C library's number for it.
[[noreturn]] void WriteFailed(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:  // the pipe is being closed
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_INVALID_HANDLE:
      throw OutputClosed{};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      throw OutputFailed{ENOSPC};
    default:
      throw OutputFailed{EIO};
  }
}

constexpr std::size_t kMostAtOnce = 1 << 16;  // what one console write is given

}  // namespace

void StandardOutput::WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
    if (!WriteFile(output_, bytes.data(), size, &written, nullptr)) WriteFailed(GetLastError());
    if (written == 0) WriteFailed(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
}

void StandardOutput::WriteText(std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min(text.size(), kMostAtOnce));
    if (!WriteConsoleW(output_, text.data(), size, &written, nullptr)) {
      WriteFailed(GetLastError());
    }
    if (written == 0) WriteFailed(ERROR_WRITE_FAULT);
    text.remove_prefix(written);
  }
}

TerminalCell StandardOutput::Cursor() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(output_, &screen)) return {};
  return {screen.dwCursorPosition.X, screen.dwCursorPosition.Y};
}

void StandardOutput::MoveCursor(TerminalCell cell) {
  SetConsoleCursorPosition(output_,
                           COORD{static_cast<SHORT>(cell.column), static_cast<SHORT>(cell.row)});
}

void StandardOutput::Clear() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(output_, &screen)) return;
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(output_, attributes_, cells, COORD{0, 0}, &done);
  SetConsoleTextAttribute(output_, attributes_);
  SetConsoleCursorPosition(output_, COORD{0, 0});
}

int StandardOutput::Columns() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(output_, &screen)) return kConsoleColumns;
  return screen.dwSize.X;
}

WindowsTextOutput::WindowsTextOutput(WindowsOutputStream& output, Mode mode, const Codeset& codeset)
    : output_(output), mode_(mode), text_(codeset, ScreenOf(mode), "\n") {}

WindowsTextOutput::~WindowsTextOutput() {
  try {
    Flush();
  } catch (const OutputClosed&) {  // nothing left to write to
  } catch (const OutputFailed&) {  // the run has ended already; its code stands
  }
}

void WindowsTextOutput::Clear() {
  if (mode_ != Mode::kConsoleCalls) return text_.Clear(pending_);
  Flush();
  std::string none;
  text_.Clear(none);  // a plain screen's clear is no bytes: the console's own call clears
  output_.Clear();
}

void WindowsTextOutput::Write(std::string_view utf8) {
  text_.Write(utf8, pending_);
}

bool WindowsTextOutput::WriteRaw(std::string_view bytes) {
  pending_.append(bytes);
  Flush();
  return true;
}

void WindowsTextOutput::Flush() {
  if (pending_.empty()) return;
  const std::string text = std::move(pending_);
  pending_.clear();
  switch (mode_) {
    case Mode::kTranscript:
      return output_.WriteBytes(text);
    case Mode::kVirtualTerminal:
      return output_.WriteText(Widened(text));
    case Mode::kConsoleCalls:
      return WriteWithCalls(Widened(text));
  }
}

// A step back is the console's cursor moved: at the start of a line, up to the last column of
// the line above (the 80th, or the console's last when it is narrower), where the text wrapped.
void WindowsTextOutput::WriteWithCalls(std::wstring_view text) {
  while (!text.empty()) {
    const std::size_t back = text.find(L'\b');
    output_.WriteText(text.substr(0, back));
    if (back == std::wstring_view::npos) return;
    text.remove_prefix(back + 1);
    const TerminalCell cursor = output_.Cursor();
    if (cursor.column > 0) {
      output_.MoveCursor({cursor.column - 1, cursor.row});
    } else if (cursor.row > 0) {
      output_.MoveCursor({std::min(output_.Columns(), kConsoleColumns) - 1, cursor.row - 1});
    }
  }
}

}  // namespace fourier
