// Shows the screen in the terminal the program runs in.
#pragma once

#include <optional>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_display.hpp"

namespace fourier {

// What the terminal can show, from its entry in libchafa's terminal database (TERM,
// COLORTERM and the variables terminals set), or as forced.
struct TerminalAbilities {
  TerminalProtocol protocol = TerminalProtocol::kSymbols;
  TerminalColours colours = TerminalColours::k16;
};
TerminalAbilities DetectTerminal(std::optional<TerminalProtocol> forced);

// The size of the terminal in cells and, where it tells, in pixels.
struct TerminalSize {
  int columns = 80, rows = 24;
  int width_px = 0, height_px = 0;
};
TerminalSize QueryTerminalSize(int fd);

class TerminalPresenter : public PictureObserver {
 public:
  // Draws on `terminal`'s file descriptor (standard output), after its pending text.
  TerminalPresenter(TerminalDisplay& terminal, int fd, bool is_terminal,
                    TerminalAbilities abilities);

  bool Start() override;  // only on a terminal
  void ModeSet(const Screen& screen) override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;
  // A resized terminal, or one given back after a stop, gets the picture again at its size.
  void Poll(const Screen& screen) override;

  // Shows the screen again at the terminal's present size (after it was resized).
  void Redraw(const Screen& screen);

  // In symbols, the screen's characters are also written as characters, in this codeset.
  void ShowTextIn(const Codeset& codeset) { text_codeset_ = &codeset; }

 private:
  void Show(const Screen& screen);
  std::string Encode(const Screen& screen, int& rows_used);

  TerminalDisplay& terminal_;
  int fd_;
  bool is_terminal_;
  TerminalAbilities abilities_;
  bool shown_current_ = false;  // the screen as it is now has been shown
  const Codeset* text_codeset_ = nullptr;
};

}  // namespace fourier
