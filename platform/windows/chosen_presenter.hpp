// Which presenter shows the pictures on Windows: chosen when the first picture is set up.
#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/display_kinds.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/windows/console_display.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_session.hpp"

namespace fourier {

// What the presenters need of the program.
struct WindowsDevices {
  const ConsoleSession& session;
  ConsoleKeySource& keys;
  ConsoleDisplay& display;  // standard output's text
  const Codeset& codeset;
};

// Forwards every moment to the presenter it chooses at Start:
//  auto: the console, when a pixel protocol is named and standard output is a console that takes
//  virtual-terminal sequences; else a window; else none (the pictures are only drawn and saved).
//  terminal: the console, in the protocol named or sixel (what Windows Terminal shows).
//  window: a window.
// A presenter asked for by name that cannot start makes Start fail: the graphics are then not
// initialised. Unicode symbols need libchafa, which the Windows program is built without.
class WindowsChosenPresenter : public PictureObserver {
 public:
  WindowsChosenPresenter(WindowsDevices devices, DisplayKind kind,
                         std::optional<TerminalProtocol> protocol);
  ~WindowsChosenPresenter() override;

  bool Start() override;
  void ModeSet(const Screen& screen) override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void Poll(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

 private:
  bool StartConsole();
  bool StartWindow();

  WindowsDevices devices_;
  DisplayKind kind_;
  std::optional<TerminalProtocol> protocol_;
  std::unique_ptr<PictureObserver> presenter_;
};

}  // namespace fourier
