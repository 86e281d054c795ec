// The graphics library's operations on the screen: initialisation, colour, lines and text, and
// the moments told to the observers.
#include "platform/graphics/graphics.hpp"

#include "platform/runtime/runtime.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier {

// Blanks every cell in the current text colour and counts as a change even if the screen was
// already blank.
void ScreenTextOutput::Clear() {
  changed_ = true;
  for (int row = 0; row < kConsoleRows; ++row) {
    for (int column = 0; column < kConsoleColumns; ++column) {
      screen_.PutCell(column, row, ' ', colour_);
    }
  }
  Home();
}

void ScreenTextOutput::NewLine() {
  column_ = 0;
  // The cursor never rests below the last row: stepping past it scrolls the cells up and leaves
  // the cursor on the bottom row.
  if (++row_ == kConsoleRows) {
    screen_.ScrollCellsUp();
    row_ = kConsoleRows - 1;
  }
}

void ScreenTextOutput::Write(std::string_view utf8) {
  // An empty text sets no flag, and a flag already set survives until TakeChanged collects it.
  changed_ |= !utf8.empty();
  ForEachCharacter(utf8, [this](char32_t c) {
    if (c == '\n') {
      NewLine();
    } else if (c == '\b') {
      // A backspace only moves the cursor and erases nothing. From column 0 it goes to the last
      // column of the row above, undoing the wrap below; at the top-left cell it does nothing.
      if (column_ > 0) {
        --column_;
      } else if (row_ > 0) {
        --row_;
        column_ = kConsoleColumns - 1;
      }
    } else {
      screen_.PutCell(column_, row_, c, colour_);
      // The wrap comes as soon as the last column is filled, so a character in the bottom-right
      // cell scrolls the screen at once.
      if (++column_ == kConsoleColumns) NewLine();
    }
  });
}

Graphics::Graphics(Console& console) : console_(console), cells_(screen_) {
  console_.SetObserver(this);
}

void Graphics::InitGraph(int driver, int mode) {
  // A failure is final: no path leads out of kFailed, so a later call with the right driver and
  // mode still returns before the screen is reset.
  if (driver != kEgaDriver || mode != kEgaHighMode) {
    state_ = State::kFailed;
    return;
  }
  if (!started_) {
    started_ = true;
    // Every observer is started, even after one has failed, and a single failure keeps the
    // graphics uninitialised for all.
    for (PictureObserver* observer : observers_) {
      if (!observer->Start()) state_ = State::kFailed;
    }
  }
  if (state_ == State::kFailed) return;
  state_ = State::kGraphics;
  screen_.Reset();
  drawing_.Clear();
  console_.SetOutput(cells_);
  cells_.Home();
  // Drops any change noted before this mode was set, since ModeSet tells the observers of the
  // fresh screen.
  cells_.TakeChanged();
  for (PictureObserver* observer : observers_) observer->ModeSet(screen_);
}

void Graphics::RequireInitialised() {
  if (state_ == State::kGraphics) return;
  Halt("BGI Error: Graphics not initialized (use InitGraph)\n", kExitGraphicsFailed);
}

void Graphics::SetColor(int colour) {
  RequireInitialised();
  screen_.SetColour(static_cast<std::uint8_t>(colour));
}

void Graphics::Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  RequireInitialised();
  screen_.Line(x1, y1, x2, y2);
  if (!keep_drawing_) return;
  drawing_.order.push_back(Drawing::Kind::kLine);
  drawing_.lines.push_back({screen_.colour(), x1, y1, x2, y2});
}

void Graphics::OutTextXY(int x, int y, std::string_view utf8) {
  RequireInitialised();
  screen_.OutText(x, y, utf8);
  if (!keep_drawing_) return;
  drawing_.order.push_back(Drawing::Kind::kText);
  drawing_.texts.push_back({screen_.colour(), x, y, std::string(utf8)});
}

void Graphics::FillMask(const PixelMask& mask) {
  RequireInitialised();
  screen_.Fill(mask);
  if (!keep_drawing_) return;
  // Each row is cut into maximal runs: pixels 3, 4 and 5 alone give start 3 and length 3. An empty
  // mask still adds an empty entry, keeping `masks` in step with the kRuns entries of `order`.
  std::vector<DrawnRun> runs;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth;) {
      if (!mask.Has(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < kScreenWidth && mask.Has(x, y)) ++x;
      runs.push_back({screen_.colour(), start, y, x - start});
    }
  }
  drawing_.order.push_back(Drawing::Kind::kRuns);
  drawing_.masks.push_back(std::move(runs));
}

void Graphics::PictureFinished(std::string_view name) {
  for (PictureObserver* observer : observers_) observer->PictureFinished(screen_, name);
}

void Graphics::OrderShown(int order, int highest, OrderView view) {
  for (PictureObserver* observer : observers_) observer->OrderShown(order, highest, view);
}

void Graphics::FunctionShown(std::string_view formula) {
  for (PictureObserver* observer : observers_) observer->FunctionShown(formula);
}

void Graphics::EndOfRun(int exit_code) {
  if (state_ != State::kGraphics) return;
  // What was written last without an echo (the "^C" of a Ctrl-Break) is shown too.
  if (cells_.TakeChanged()) {
    for (PictureObserver* observer : observers_) observer->Changed(screen_);
  }
  for (PictureObserver* observer : observers_) observer->RunEnded(screen_, exit_code);
}

void Graphics::BeforeWait() {
  if (state_ != State::kGraphics) return;
  for (PictureObserver* observer : observers_) observer->Waiting(screen_);
}

void Graphics::AfterEcho() {
  if (state_ != State::kGraphics) return;
  // Changed is about to be told, so the flag is cleared; otherwise EndOfRun would report the same
  // echo again.
  cells_.TakeChanged();
  for (PictureObserver* observer : observers_) observer->Changed(screen_);
}

void Graphics::PollWhileWaiting() {
  if (state_ != State::kGraphics) return;
  for (PictureObserver* observer : observers_) observer->Poll(screen_);
}

}  // namespace fourier
