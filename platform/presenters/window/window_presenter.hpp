// Shows the screen in a desktop window (SDL2), whose keyboard types into the console.
#pragma once

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/module_boundary.hpp"
#include "platform/presenters/window/window_texts.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_display.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace fourier {

// A window beside the terminal: the keys typed in either reach the console. Once the run is
// over, the window keeps the last picture until it is closed, or one of kClosingKeys is
// typed in either place; after a Ctrl-Break it closes at once, the "^C" also written to the
// terminal's transcript.
class WindowPresenter : public PictureObserver, public FdKeySource::Pump {
 public:
  // `terminal` is the text the program writes on standard output, in the terminal's `codeset`.
  WindowPresenter(ModuleKeys& keys, TextDisplay& terminal, const Codeset& codeset);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Whether a window system can be reached at all (DISPLAY or WAYLAND_DISPLAY is set).
  static bool WindowSystemNamed();

  // Opens the window; false when no window can be had or none would be seen (SDL's dummy and
  // offscreen drivers).
  bool Start() override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  // The title names the order shown.
  void OrderShown(int order, int highest, OrderView view) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

  // Called by the program's key source: nothing thrown leaves it (module_boundary.hpp). The
  // keys go to the program by `keys_` (ModuleKeys), not by the source passed.
  void PumpKeys(FdKeySource& source) noexcept override;
  bool KeepsInputOpen() const noexcept override { return window_ != nullptr; }

 private:
  void Show(const Screen& screen);
  void Render();
  void Close();
  void PumpEvents();
  // Handles one event; false when the window is to close.
  bool Handle(const void* event);
  void SetTitle(std::string_view cp866);
  void SayHowToFinish();
  // Waits until the window is closed or a key that ends the wait is typed in either place.
  void WaitForTheEnd();

  ModuleKeys& keys_;
  TextDisplay& terminal_;
  const Codeset& codeset_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
  bool shown_current_ = false;
};

}  // namespace fourier
