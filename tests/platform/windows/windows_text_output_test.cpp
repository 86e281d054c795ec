// The console's text on Windows: the transcript a pipe gets, a console with virtual-terminal
// sequences, and an older console driven by its own calls (against a model of such a console).
#include "platform/windows/windows_text_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_console/codeset.hpp"

namespace fourier {
namespace {

// A console as its calls drive it: text at the cursor, a line feed to the next line's start, and
// (with its own wrap turned off, as the session sets it) the last column written over.
class ModelTerminal : public WindowsOutputStream {
 public:
  explicit ModelTerminal(int columns, int rows = 25)
      : columns_(columns), screen_(static_cast<std::size_t>(rows), std::wstring(columns, L' ')) {}

  void WriteBytes(std::string_view bytes) override { bytes_ += bytes; }
  void WriteText(std::wstring_view text) override {
    text_ += text;
    for (const wchar_t c : text) {
      if (c == L'\n') {
        cursor_ = {0, cursor_.row + 1};
        continue;
      }
      screen_.at(static_cast<std::size_t>(cursor_.row))[static_cast<std::size_t>(cursor_.column)] =
          c;
      if (cursor_.column < columns_ - 1) ++cursor_.column;
    }
  }
  TerminalCell Cursor() override { return cursor_; }
  void MoveCursor(TerminalCell cell) override { cursor_ = cell; }
  void Clear() override {
    for (std::wstring& row : screen_) row.assign(static_cast<std::size_t>(columns_), L' ');
    cursor_ = {};
    ++clears_;
  }
  int Columns() override { return columns_; }

  // A row as shown, without its trailing blanks.
  std::wstring Row(int row) const {
    std::wstring text = screen_.at(static_cast<std::size_t>(row));
    return text.erase(text.find_last_not_of(L' ') + 1);
  }

  int columns_;
  std::vector<std::wstring> screen_;
  TerminalCell cursor_;
  std::string bytes_;
  std::wstring text_;
  int clears_ = 0;
};

const Codeset& Utf8() {
  static const Codeset codeset("UTF-8");
  return codeset;
}

TEST(WindowsTextOutput, APipeGetsThePlainTranscriptInUtf8) {
  ModelTerminal output(80);
  WindowsTextOutput text(output, WindowsTextOutput::Mode::kTranscript, Utf8());
  text.Clear();
  text.Write("Ряд \n");
  text.Write("12\b \b");
  EXPECT_EQ(output.bytes_, "") << "nothing before a flush";
  text.Flush();
  EXPECT_EQ(output.bytes_, "Ряд \n12\b \b") << "no clearing, '\\n' line ends";
  EXPECT_TRUE(text.WriteRaw("Runtime error 106 at 0002:0036.\n"));
  EXPECT_EQ(output.bytes_, "Ряд \n12\b \bRuntime error 106 at 0002:0036.\n");
  EXPECT_EQ(output.text_, L"");
}

TEST(WindowsTextOutput, AVirtualTerminalConsoleGetsUtf16WithTheTerminalsSequences) {
  ModelTerminal output(120);
  WindowsTextOutput text(output, WindowsTextOutput::Mode::kVirtualTerminal, Utf8());
  text.Clear();
  text.Write("Ряд\n");
  text.Write(std::string(80, 'x'));  // the 80th character ends the line, as in DOS
  text.Write("\b");                  // and a step back goes up to it again
  text.Flush();
  EXPECT_EQ(output.text_, L"\x1b[H\x1b[2JРяд\n" + std::wstring(80, L'x') + L"\n\x1b[A\x1b[79C");
  EXPECT_EQ(output.bytes_, "");
}

TEST(WindowsTextOutput, AnOlderConsoleIsDrivenByItsCallsAcrossTheWrap) {
  for (const int columns : {80, 120}) {
    ModelTerminal output(columns);
    WindowsTextOutput text(output, WindowsTextOutput::Mode::kConsoleCalls, Utf8());
    text.Write("prompt\n");
    text.Clear();
    EXPECT_EQ(output.clears_, 1);
    EXPECT_EQ(output.Row(0), L"") << "cleared by the console's call";
    // An echoed line of 81 characters wraps after the 80th; two erasures take the last two back.
    text.Write(std::string(79, '1') + "2" + "3");
    text.Write("\b \b\b \b");
    text.Flush();
    EXPECT_EQ(output.Row(0), std::wstring(79, L'1')) << columns;
    EXPECT_EQ(output.Row(1), L"") << columns;
    EXPECT_EQ(output.Cursor(), (TerminalCell{79, 0})) << columns << ": where 2 was";
    text.Write("4\nП");
    text.Flush();
    EXPECT_EQ(output.Row(0), std::wstring(79, L'1') + L"4") << columns;
    EXPECT_EQ(output.Row(1), L"") << columns << ": the wrap of the 80th character";
    EXPECT_EQ(output.Row(2), L"П") << columns;
    EXPECT_EQ(output.text_.find(L'\b'), std::wstring::npos) << "steps back are cursor moves";
  }
}

}  // namespace
}  // namespace fourier
