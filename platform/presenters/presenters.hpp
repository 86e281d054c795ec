// Which presenter shows the pictures: chosen when the first picture is set up.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/display_kinds.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_display.hpp"

namespace fourier {

// What the presenters need of the program.
struct PresenterContext {
  TerminalDisplay& terminal;
  FdKeySource& keys;
  int output_fd;
  bool output_is_terminal;
  const Codeset& codeset;  // the terminal's
};

// Forwards every moment to the presenter it chooses at Start:
//  auto: a terminal with a pixel protocol; else a window, where a window system answers; else
//  a terminal with symbols; else none. A presenter asked for by name that cannot start makes
//  Start fail: the graphics are then not initialised.
class ChosenPresenter : public PictureObserver {
 public:
  ChosenPresenter(PresenterContext context, DisplayKind kind,
                  std::optional<TerminalProtocol> protocol);
  ~ChosenPresenter() override;

  bool Start() override;
  void ModeSet(const Screen& screen) override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void OrderShown(int order, int highest, OrderView view) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void Poll(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

  // The kind that was chosen (kNone before Start, or when nothing shows the pictures).
  DisplayKind chosen() const { return chosen_; }

 private:
  bool StartTerminal(bool only_with_pixels);
  bool StartWindow();

  [[maybe_unused]] PresenterContext context_;  // unused in a build without presenters
  DisplayKind kind_;
  std::optional<TerminalProtocol> protocol_;
  std::unique_ptr<PictureObserver> presenter_;
  DisplayKind chosen_ = DisplayKind::kNone;
};

}  // namespace fourier
