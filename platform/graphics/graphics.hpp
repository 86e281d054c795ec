// The graphics library of the program: the screen, its operations, the console's cells on it,
// and the observers that show or save the pictures.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/drawing.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// The graphics driver and mode the pictures ask for: EGA, 640x350 in 16 colours.
inline constexpr int kEgaDriver = 3;
inline constexpr int kEgaHighMode = 1;

// How a picture shows its one order: as one of the pictures in turn (Enter for the next), or
// explored with the cursor keys.
enum class OrderView { kInTurn, kExplored };

// Shows the screen to a person, saves the pictures, or both. Every moment has a default that
// does nothing.
class PictureObserver {
 public:
  virtual ~PictureObserver() = default;
  // At the first setting of the graphics mode; false when the pictures cannot be shown.
  virtual bool Start() { return true; }
  virtual void ModeSet(const Screen&) {}  // the screen was just cleared
  // The name is "all" or an order for the pictures of the display modes, "explore-K" and
  // "spectrum-K" for those of the exploring.
  virtual void PictureFinished(const Screen&, std::string_view /*name*/) {}
  // The picture being drawn shows the partial sum of `order` alone, one of the orders 0 to
  // `highest` that come one picture each or are explored.
  virtual void OrderShown(int /*order*/, int /*highest*/, OrderView /*view*/) {}
  // The pictures show a function other than the step: its formula in ASCII ("x / l"), for the
  // titles that name what is shown. Told before the first picture.
  virtual void FunctionShown(std::string_view /*formula*/) {}
  virtual void Changed(const Screen&) {}  // the echo of a key changed the screen
  virtual void Waiting(const Screen&) {}  // the program is about to wait for a key
  virtual void Poll(const Screen&) {}     // now and then while the program waits
  // The run is over with the exit code: the last picture stays.
  virtual void RunEnded(const Screen&, int /*exit_code*/) {}
};

// The console's characters on the graphics screen: 80x25 cells of 8x14 pixels, in the console's
// text colour on black, starting at the top-left cell when the mode is set.
class ScreenTextOutput : public TextOutput {
 public:
  explicit ScreenTextOutput(Screen& screen) : screen_(screen) {}
  void Home() { column_ = row_ = 0; }
  void Clear() override;
  void Write(std::string_view utf8) override;
  void Flush() override {}
  // Whether anything was written since the last call.
  bool TakeChanged() { return std::exchange(changed_, false); }

 private:
  void NewLine();

  bool changed_ = false;
  Screen& screen_;
  int column_ = 0;
  int row_ = 0;
  std::uint8_t colour_ = kLightGray;
};

class Graphics : public ConsoleObserver {
 public:
  explicit Graphics(Console& console);

  // Observers see the moments in the order they were added.
  void AddObserver(PictureObserver& observer) { observers_.push_back(&observer); }

  // Sets the graphics mode: a cleared screen, the defaults (colour 15, whole screen with
  // clipping, the 8x8 font), and the console's characters on the screen from its top-left cell.
  // When the pictures cannot be shown, the graphics stay uninitialised. The drivers are built
  // in: there is no driver file to look for, so no search path.
  void InitGraph(int driver, int mode);
  // The operations below end the program with "BGI Error: Graphics not initialized (use
  // InitGraph)" and exit code 1 when the graphics are not initialised.
  void SetColor(int colour);
  void Line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
  void OutTextXY(int x, int y, std::string_view utf8);
  // Every pixel of the mask in the current colour: lines drawn apart, put on the screen at once.
  void FillMask(const PixelMask& mask);

  // A picture is complete: the observers show or save it under the name.
  void PictureFinished(std::string_view name);
  // The picture being drawn shows one order of 0 to `highest` alone: the observers may say so.
  void OrderShown(int order, int highest, OrderView view = OrderView::kInTurn);
  // The pictures show a function other than the step, of this formula: the observers may say so.
  void FunctionShown(std::string_view formula);
  // The run is over with the exit code (kExitCtrlBreak after a Ctrl-Break); the last picture
  // stays where it is shown.
  void EndOfRun(int exit_code);

  const Screen& screen() const { return screen_; }
  // From now on the operations of each picture are kept, from the setting of the mode on, for
  // observers that save drawings rather than pixels.
  void KeepDrawing() { keep_drawing_ = true; }
  const Drawing& drawing() const { return drawing_; }

  void BeforeWait() override;
  void AfterEcho() override;
  void PollWhileWaiting() override;

 private:
  void RequireInitialised();

  enum class State { kText, kGraphics, kFailed };
  Console& console_;
  Screen screen_;
  ScreenTextOutput cells_;
  std::vector<PictureObserver*> observers_;
  State state_ = State::kText;
  bool started_ = false;
  bool keep_drawing_ = false;
  Drawing drawing_;
};

}  // namespace fourier
