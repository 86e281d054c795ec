// The console's text on Windows' standard output: a console, with virtual-terminal sequences or
// with the console's own calls, or the plain transcript of a pipe or a file.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/screen_text.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// A cell of the console's screen buffer.
struct TerminalCell {
  int column = 0, row = 0;
  friend bool operator==(TerminalCell, TerminalCell) = default;
};

// What the text output asks of standard output: bytes for a pipe or a file, UTF-16 text for a
// console, and for a console without virtual-terminal sequences its cursor and its clearing.
// Writes throw OutputClosed when nobody reads any more, OutputFailed for another failure.
class WindowsOutputStream {
 public:
  virtual ~WindowsOutputStream() = default;
  virtual void WriteBytes(std::string_view bytes) = 0;
  virtual void WriteText(std::wstring_view text) = 0;
  virtual TerminalCell Cursor() = 0;
  virtual void MoveCursor(TerminalCell cell) = 0;
  // Blanks in the colours found at start, the cursor at the top-left corner.
  virtual void Clear() = 0;
  virtual int Columns() = 0;
};

// Standard output by its handle.
class StandardOutput : public WindowsOutputStream {
 public:
  // `attributes`: the console's colours as the program found them.
  StandardOutput(HANDLE output, WORD attributes) : output_(output), attributes_(attributes) {}
  void WriteBytes(std::string_view bytes) override;
  void WriteText(std::wstring_view text) override;
  TerminalCell Cursor() override;
  void MoveCursor(TerminalCell cell) override;
  void Clear() override;
  int Columns() override;

 private:
  HANDLE output_;
  WORD attributes_;
};

class WindowsTextOutput : public TextOutput {
 public:
  enum class Mode {
    kTranscript,       // a pipe or a file: the bytes a pipe gets on every system, '\n' line ends
    kVirtualTerminal,  // a console that takes ANSI sequences: as a terminal's screen
    kConsoleCalls,     // an older console: the same screen through its cursor and clearing calls
  };
  // The text in `codeset` (UTF-8) on the way to `output`.
  WindowsTextOutput(WindowsOutputStream& output, Mode mode, const Codeset& codeset);
  ~WindowsTextOutput() override;

  void Clear() override;
  void Write(std::string_view utf8) override;
  void Flush() override;
  // Writes bytes as they are (UTF-8), after the pending text: the run-time report, pictures.
  bool WriteRaw(std::string_view bytes) override;

 private:
  void WriteWithCalls(std::wstring_view text);

  WindowsOutputStream& output_;
  Mode mode_;
  ScreenText text_;
  std::string pending_;
};

}  // namespace fourier
