// Shows the screen in the terminal the program runs in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/module_boundary.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// What the terminal can show.
struct TerminalAbilities {
  TerminalProtocol protocol = TerminalProtocol::kSymbols;
  TerminalColours colours = TerminalColours::k16;
  bool titled = false;  // it has a title that OSC 2 sets (not the Linux console, not a real VT)
};
// The abilities from the terminal's entry in libchafa's terminal database (TERM, COLORTERM and
// the variables terminals set), the protocol as forced. Where neither names a pixel protocol,
// the terminal is asked: `ask` writes kPixelProtocolQuestion and returns the answers (empty when
// none came or the terminal cannot be asked); without it, symbols.
TerminalAbilities DetectTerminal(std::optional<TerminalProtocol> forced,
                                 const std::function<std::string()>& ask = {});

// The question that finds a pixel protocol: kitty's graphics query (a one-pixel image that only
// a terminal with the protocol answers, "OK"), then the primary device attributes, which every
// terminal answers (attribute 4: sixel), and which so come last.
inline constexpr std::string_view kPixelProtocolQuestion =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// Whether the answers so far are all there are: the device attributes have come.
bool AnswersComplete(std::string_view answers) noexcept;
// The pixel protocol that the answers name (kitty before sixel), or nullopt.
std::optional<TerminalProtocol> ProtocolOfAnswers(std::string_view answers);
// Asks the terminal that `keys` read and `terminal` writes (on `output_fd`), and waits at most
// a tenth of a second for the answers; keys typed meanwhile stay the dialogue's. Empty when
// the input is not that terminal, or nothing came in time.
std::string AskTerminal(TextOutput& terminal, ModuleKeys& keys, int output_fd);

// The size of the terminal in cells and, where it tells, in pixels.
struct TerminalSize {
  int columns = 80, rows = 24;
  int width_px = 0, height_px = 0;
};
TerminalSize QueryTerminalSize(int fd);

class TerminalPresenter : public PictureObserver {
 public:
  // Draws on `terminal`'s file descriptor (standard output), after its pending text.
  TerminalPresenter(TextOutput& terminal, int fd, bool is_terminal, TerminalAbilities abilities);

  bool Start() override;  // only on a terminal
  void ModeSet(const Screen& screen) override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  // A titled terminal's title names the order shown; the title it had comes back at the end.
  void OrderShown(int order, int highest, OrderView view) override;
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

  TextOutput& terminal_;
  int fd_;
  bool is_terminal_;
  TerminalAbilities abilities_;
  bool shown_current_ = false;  // the screen as it is now has been shown
  bool title_saved_ = false;    // the terminal's own title is on its stack
  const Codeset* text_codeset_ = nullptr;
};

}  // namespace fourier
