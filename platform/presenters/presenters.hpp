// Which presenter shows the pictures, chosen when the first picture is set up among the devices
// a front end offers: one rule for the terminal, Windows and the page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/display_kinds.hpp"

namespace fourier {

// What the choice asks of the place where the text is shown.
struct TextSideWish {
  std::optional<TerminalProtocol> protocol;  // the one asked for; nullopt: the terminal's own
  bool only_with_pixels;                     // none rather than a picture of symbols
  bool by_name;  // --display=terminal: a refusal is told, and nothing is guessed
};

// The devices a front end offers to show the pictures on: the terminal's images, the Windows
// console's picture or the page's canvas where the text is; an SDL2 or GDI window beside it.
class PictureHost {
 public:
  // A presenter where the text is, not yet started; null when there is none for `wish`.
  virtual std::unique_ptr<PictureObserver> TextSide(const TextSideWish& wish) = 0;
  // A window of its own beside the text, not yet started; null when there is none. `by_name`:
  // --display=window, where a window that cannot be opened tells why.
  virtual std::unique_ptr<PictureObserver> Window(bool by_name) = 0;
  // After each call into a presenter: throws what the program's own devices threw meanwhile
  // (the Ctrl-Break that ends the run, a closed output), where a presenter cannot throw it.
  virtual void AfterPresenterCall() {}

 protected:
  ~PictureHost() = default;
};

// Forwards every moment to the presenter it chooses at Start:
//  auto: the text's place with pixels (a terminal's pixel protocol, the console's named one, the
//  page's canvas); else a window, where one can be opened; else the text's place with symbols;
//  else none. A presenter asked for by name that cannot start makes Start fail: the graphics are
//  then not initialised.
class ChosenPresenter : public PictureObserver {
 public:
  ChosenPresenter(PictureHost& host, DisplayKind kind, std::optional<TerminalProtocol> protocol);
  ~ChosenPresenter() override;

  bool Start() override;
  void ModeSet(const Screen& screen) override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void OrderShown(int order, int highest, OrderView view) override;
  // Kept, and told to the presenter chosen before it starts (a window's first title names it).
  void FunctionShown(std::string_view formula) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void Poll(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

  // The kind that was chosen (kNone before Start, or when nothing shows the pictures).
  DisplayKind chosen() const { return chosen_; }

 private:
  bool StartTextSide(bool only_with_pixels);
  bool StartWindow();
  // Starts the presenter made (if one was) and keeps it when it started.
  bool Started(std::unique_ptr<PictureObserver> made, DisplayKind kind);
  template <typename Call>
  void Forward(Call&& call) {
    if (!presenter_) return;
    call();
    host_.AfterPresenterCall();
  }

  PictureHost& host_;
  DisplayKind kind_;
  std::optional<TerminalProtocol> protocol_;
  std::unique_ptr<PictureObserver> presenter_;
  std::string formula_;  // of the function shown, when it is not the step
  DisplayKind chosen_ = DisplayKind::kNone;
};

}  // namespace fourier
