// Which presenter shows the pictures: chosen when the first picture is set up.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/display_kinds.hpp"
#include "platform/presenters/module_boundary.hpp"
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

// The program's terminal and keys as the presenter modules reach them: whatever a call throws
// (the Ctrl-Break that ends the run, a closed output) is kept here and thrown again on the
// program's side by RethrowPending, once the module has returned (module_boundary.hpp).
class ModuleGuard final : public ModuleTerminal, public ModuleKeys {
 public:
  ModuleGuard(TerminalDisplay& terminal, FdKeySource& keys) : terminal_(terminal), keys_(keys) {}

  void Clear() noexcept override;
  void Write(std::string_view cp866) noexcept override;
  void Flush() noexcept override;
  bool WriteRaw(std::string_view bytes) noexcept override;

  bool IsTerminalOf(int output_fd) const noexcept override;
  void ReadAnswers(int timeout_ms, AnswersCompleteFunction complete,
                   AnswerSink& sink) noexcept override;
  std::optional<Key> Read() noexcept override;
  void Inject(Key key) noexcept override;
  void InjectText(std::string_view utf8) noexcept override;
  void SetPump(FdKeySource::Pump* pump) noexcept override { keys_.SetPump(pump); }
  bool ending() const noexcept override { return pending_ != nullptr; }

  // Throws what the terminal or the keys threw in a module's call, the first thing if several.
  void RethrowPending();

 private:
  // Runs `call` unless the run is already ending; keeps what it throws. False if it did not
  // run or threw.
  template <typename Call>
  bool Kept(Call&& call) noexcept;

  TerminalDisplay& terminal_;
  FdKeySource& keys_;
  std::exception_ptr pending_;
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
  ModuleContext ForModules();
  template <typename Call>
  void Forward(Call&& call) {
    if (!presenter_) return;
    call();
    guard_.RethrowPending();
  }

  [[maybe_unused]] PresenterContext context_;  // unused in a build without presenters
  ModuleGuard guard_;
  DisplayKind kind_;
  std::optional<TerminalProtocol> protocol_;
  std::unique_ptr<PictureObserver> presenter_;
  DisplayKind chosen_ = DisplayKind::kNone;
};

}  // namespace fourier
