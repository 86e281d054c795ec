// Shows the screen in a desktop window (SDL2), whose keyboard types into the console.
#pragma once

#include "platform/graphics/graphics.hpp"
#include "platform/terminal/fd_key_source.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace fourier {

// The window's title.
inline constexpr const char* kWindowTitle = "Ряд Фурье: приближение ступенчатой функции";

class WindowPresenter : public PictureObserver, public FdKeySource::Pump {
 public:
  explicit WindowPresenter(FdKeySource& keys);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Whether a window system can be reached at all (DISPLAY or WAYLAND_DISPLAY is set).
  static bool WindowSystemNamed();

  bool Start() override;  // opens the window; false when no window can be had
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void RunEnded(const Screen& screen) override;

  void PumpKeys(FdKeySource& keys) override;
  bool KeepsInputOpen() const override { return window_ != nullptr; }

 private:
  void Show(const Screen& screen);
  void Render();
  void Close();
  // Handles one event; false when the window is to close.
  bool Handle(const void* event, bool run_over);

  FdKeySource& keys_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
  bool shown_current_ = false;
};

}  // namespace fourier
