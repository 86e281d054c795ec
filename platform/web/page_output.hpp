// The console's text in the web page's terminal widget.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/screen_text.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// Writes the program's text to the page's terminal in UTF-8, as a terminal output does on
// a terminal: a line end as CR LF, a clear as the ANSI sequences, back across a line break to
// the last column of the line above.
class PageOutput : public TextOutput {
 public:
  explicit PageOutput(const Codeset& codeset) : text_(codeset, ScreenText::Screen::kAnsi, "\r\n") {}
  ~PageOutput() override { Flush(); }
  PageOutput(const PageOutput&) = delete;
  PageOutput& operator=(const PageOutput&) = delete;

  void Clear() override;
  void Write(std::string_view utf8) override;
  void Flush() override;
  // The run-time report, its line ends as CR LF.
  bool WriteRaw(std::string_view bytes) override;

 private:
  ScreenText text_;
  std::string pending_;
};

}  // namespace fourier
