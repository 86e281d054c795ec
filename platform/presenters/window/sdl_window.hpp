// Shows the screen in a desktop window (SDL2), whose keyboard types into the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/module_boundary.hpp"
#include "platform/presenters/window/window_presenter.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_output.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace fourier {

// The window beside the terminal (WindowPresenter), drawn by SDL2 at 4:3 with crisp pixels; its
// keys reach the program's keys through its pump.
class SdlWindowPresenter : public WindowPresenter, public ModuleKeys::Pump {
 public:
  // `terminal` is the text the program writes on standard output, in the terminal's `codeset`.
  // `tell_why_not`: a window that cannot be opened says why on standard error (a terminal).
  SdlWindowPresenter(ModuleKeys& keys, TextOutput& terminal, const Codeset& codeset,
                     bool tell_why_not);
  ~SdlWindowPresenter() override;
  SdlWindowPresenter(const SdlWindowPresenter&) = delete;
  SdlWindowPresenter& operator=(const SdlWindowPresenter&) = delete;

  // Whether a window system can be reached at all (DISPLAY or WAYLAND_DISPLAY is set).
  static bool WindowSystemNamed();

  // Opens the window; false when no window can be had or none would be seen (SDL's dummy and
  // offscreen drivers).
  bool Start() override;

  // Called while the program waits for keys: nothing thrown leaves it (module_boundary.hpp).
  void PumpKeys() noexcept override;
  bool KeepsInputOpen() const noexcept override { return window_ != nullptr; }

 private:
  bool open() const override { return window_ != nullptr; }
  void Draw(const Screen& screen) override;
  void SetTitle(const std::string& utf8) override;
  void TellOnError(std::string_view utf8) override;
  std::optional<Key> ReadKey() override { return keys_.Read(); }
  bool KeysFailed() const override { return keys_.ending(); }
  void CloseAtTheEnd() override;

  // Opens the window; the reason (in English) when it cannot.
  std::optional<std::string> Open();
  void Render();
  void Close();
  void PumpEvents();
  // Handles one event; false when the window is to close.
  bool Handle(const void* event);

  ModuleKeys& keys_;
  TextOutput& terminal_;
  const Codeset& codeset_;
  bool tell_why_not_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
};

}  // namespace fourier
