// Shows the screen in a plain Win32 window (GDI), whose keyboard types into the console.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/window/window_presenter.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_output.hpp"
#include "platform/windows/key_mailbox.hpp"
#include "platform/windows/utf16_keys.hpp"
#include "platform/windows/windows_key_source.hpp"

namespace fourier {

// The largest rectangle of the 4:3 shape the 640x350 screen had on its display, centred in a
// client area of `width` x `height` pixels.
RECT FourByThreeIn(int width, int height);

// The key a window gets as a key press without a character (WM_KEYDOWN): a key without a code
// for the cursor, function and editing keys (KeyWithoutCode: with their scan codes for Left,
// Right, Home and End), none for the keys that type a character (it comes as WM_CHAR) and for
// the modifiers.
std::optional<Key> KeyWithoutCharacter(WORD virtual_key);

// The window beside the console (WindowPresenter), a plain Win32 window on a thread of its own
// so that it is drawn and answers while the program computes. Closing it, or Ctrl-C typed in it,
// is Ctrl-Break during the run.
class GdiWindowPresenter : public WindowPresenter {
 public:
  // `terminal` is the console's text on standard output; `tell_on_error` whether standard error
  // is a console, where the end of the run is told too.
  GdiWindowPresenter(WindowsKeySource& keys, TextOutput& terminal, const Codeset& codeset,
                     bool tell_on_error);
  ~GdiWindowPresenter() override;
  GdiWindowPresenter(const GdiWindowPresenter&) = delete;
  GdiWindowPresenter& operator=(const GdiWindowPresenter&) = delete;

  // Opens the window; false when none can be had.
  bool Start() override;

 private:
  bool open() const override { return window_ != nullptr && mailbox_.open(); }
  void Draw(const Screen& screen) override;
  void SetTitle(const std::string& utf8) override;
  void TellOnError(std::string_view utf8) override;
  std::optional<Key> ReadKey() override { return keys_.Read(); }
  bool KeysFailed() const override { return false; }
  void CloseAtTheEnd() override;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l);
  void RunWindow(std::promise<HWND>& created);
  void Paint(HWND window);
  void Close();

  WindowsKeySource& keys_;
  TextOutput& terminal_;
  bool tell_on_error_;
  KeyMailbox mailbox_;
  Utf16Keys typed_;  // the window thread's
  std::thread thread_;
  std::atomic<HWND> window_{nullptr};
  std::mutex pixels_mutex_;
  std::vector<std::uint8_t> pixels_;  // the screen as last shown
};

}  // namespace fourier
