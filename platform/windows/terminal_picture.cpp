// Pictures in the console by the terminals' pixel protocols, at the size that fits.
#include "platform/windows/terminal_picture.hpp"

#include <algorithm>
#include <string>

#include "platform/presenters/terminal_images/terminal_image.hpp"

namespace fourier {
namespace {

// Kitty keeps its images apart from the text: each new showing deletes the old ones.
constexpr const char* kKittyDeleteImages = "\x1b_Ga=d,q=2\x1b\\";

}  // namespace

// A query that fails leaves the defaults standing: 80 by 25 cells, and 0 pixels for an unknown
// size.
WindowsTerminalSize QueryWindowsTerminalSize(HANDLE output) {
  WindowsTerminalSize size;
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(output, &screen)) {
    // The window's edges are inclusive, hence the + 1: Left 0 and Right 119 make 120 columns.
    size.columns = screen.srWindow.Right - screen.srWindow.Left + 1;
    size.rows = screen.srWindow.Bottom - screen.srWindow.Top + 1;
  }
  CONSOLE_FONT_INFO font{};
  if (GetCurrentConsoleFont(output, FALSE, &font) && font.dwFontSize.X > 0 &&
      font.dwFontSize.Y > 0) {
    size.width_px = size.columns * font.dwFontSize.X;
    size.height_px = size.rows * font.dwFontSize.Y;
  }
  return size;
}

std::string TerminalPictureBytes(const Screen& screen, TerminalProtocol protocol,
                                 WindowsTerminalSize size) {
  const int rows = std::max(1, size.rows);
  const int free_rows = std::max(1, rows - 1);  // a row for the prompt below
  // 400 pixels over 25 rows give cells 16 high, so 24 free rows leave 384 pixels for the picture.
  // An unknown height gives 0 and falls back to 16, which also keeps the division for rows_used
  // from dividing by zero.
  const int cell_height = size.height_px / rows > 0 ? size.height_px / rows : 16;
  const PixelScale scale =
      size.width_px > 0 ? ChoosePixelScale(size.width_px, free_rows * cell_height) : PixelScale{};
  const ScaledPicture picture =
      ScalePicture(screen.pixels(), kScreenWidth, kScreenHeight, scale.x, scale.y);
  // Rounds up, so a partly covered row counts as used: 350 pixels in cells of 16 take 22 rows, and
  // the cursor goes to row 23, as terminal rows count from 1.
  const int rows_used = (picture.height + cell_height - 1) / cell_height;
  std::string out = "\x1b[H";
  switch (protocol) {
    case TerminalProtocol::kKitty:
      out += kKittyDeleteImages;
      out += EncodeKitty(picture);
      break;
    case TerminalProtocol::kIterm2:
      out += EncodeIterm2(picture);
      break;
    default:
      out += EncodeSixel(picture);
      break;
  }
  return out + "\x1b[" + std::to_string(rows_used + 1) + ";1H";
}

void WindowsTerminalPicture::ModeSet(const Screen&) {
  // Setting the graphics mode cleared the screen: so does the console, images included.
  std::string clear = "\x1b[H\x1b[2J";
  if (protocol_ == TerminalProtocol::kKitty) clear += kKittyDeleteImages;
  output_.WriteRaw(clear);
  // Lets Waiting or RunEnded draw the new screen if nothing else has shown it by then.
  shown_current_ = false;
}

void WindowsTerminalPicture::Show(const Screen& screen) {
  output_.WriteRaw(TerminalPictureBytes(screen, protocol_, size_()));
  shown_current_ = true;
}

void WindowsTerminalPicture::PictureFinished(const Screen& screen, std::string_view) {
  Show(screen);
}

void WindowsTerminalPicture::Changed(const Screen& screen) {
  Show(screen);
}

// Draws only when nothing has been shown since the last ModeSet, which avoids sending the same
// picture twice.
void WindowsTerminalPicture::Waiting(const Screen& screen) {
  if (!shown_current_) Show(screen);
}

void WindowsTerminalPicture::RunEnded(const Screen& screen, int) {
  if (!shown_current_) Show(screen);
}

}  // namespace fourier
