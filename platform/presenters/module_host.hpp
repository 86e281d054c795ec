// The POSIX terminal's side of the pictures: the presenters it offers, made in the modules that
// bring libchafa and SDL2, loaded only when a picture first needs them.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/presenters/module_boundary.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "platform/text_console/codeset.hpp"

namespace fourier {

// The terminal's devices that the presenters show the pictures beside.
struct TerminalDevices {
  TerminalOutput& terminal;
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
  ModuleGuard(TerminalOutput& terminal, FdKeySource& keys) : terminal_(terminal), keys_(keys) {}

  void Clear() noexcept override;
  void Write(std::string_view utf8) noexcept override;
  void Flush() noexcept override;
  bool WriteRaw(std::string_view bytes) noexcept override;

  bool IsTerminalOf(int output_fd) const noexcept override;
  void ReadAnswers(int timeout_ms, AnswersCompleteFunction complete,
                   AnswerSink& sink) noexcept override;
  std::optional<Key> Read() noexcept override;
  void Inject(Key key) noexcept override;
  void InjectText(std::string_view utf8) noexcept override;
  void SetPump(Pump* pump) noexcept override;
  bool ending() const noexcept override { return pending_ != nullptr; }

  // Throws what the terminal or the keys threw in a module's call, the first thing if several.
  void RethrowPending();

 private:
  // Runs `call` unless the run is already ending; keeps what it throws. False if it did not
  // run or threw.
  template <typename Call>
  bool Kept(Call&& call) noexcept;

  // A module's pump as the key source runs it.
  class PumpForKeys final : public FdKeySource::Pump {
   public:
    explicit PumpForKeys(ModuleKeys::Pump& pump) : pump_(pump) {}
    void PumpKeys(FdKeySource&) override { pump_.PumpKeys(); }
    bool KeepsInputOpen() const override { return pump_.KeepsInputOpen(); }

   private:
    ModuleKeys::Pump& pump_;
  };

  TerminalOutput& terminal_;
  FdKeySource& keys_;
  std::optional<PumpForKeys> pump_;
  std::exception_ptr pending_;
};

// The terminal's images (fourier-terminal-images.so) where the text is, the SDL2 window
// (fourier-window.so) beside it; none of them in a build without presenters.
class ModuleHost final : public PictureHost {
 public:
  explicit ModuleHost(TerminalDevices devices)
      : devices_(devices), guard_(devices.terminal, devices.keys) {}

  std::unique_ptr<PictureObserver> TextSide(const TextSideWish& wish) override;
  std::unique_ptr<PictureObserver> Window(bool by_name) override;
  void AfterPresenterCall() override { guard_.RethrowPending(); }

 private:
  ModuleContext ForModules();

  [[maybe_unused]] TerminalDevices devices_;  // unused in a build without presenters
  ModuleGuard guard_;
};

}  // namespace fourier
