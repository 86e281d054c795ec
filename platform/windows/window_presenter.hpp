// Shows the screen in a plain Win32 window (GDI), whose keyboard types into the console.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/window/window_texts.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/text_display.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/key_mailbox.hpp"
#include "platform/windows/utf16_keys.hpp"

namespace fourier {

// The largest rectangle of the 4:3 shape the 640x350 screen had on its display, centred in a
// client area of `width` x `height` pixels.
RECT FourByThreeIn(int width, int height);

// The key a window gets as a key press without a character (WM_KEYDOWN): a key without a code
// for the cursor, function and editing keys, none for the keys that type a character (it comes
// as WM_CHAR) and for the modifiers.
std::optional<Key> KeyWithoutCharacter(WORD virtual_key);

// A window beside the console, on a thread of its own so that it is drawn and answers while the
// program computes: the keys typed in either reach the console. Closing it, or Ctrl-C typed in
// it, is Ctrl-Break during the run. Once the run is over, the window keeps the last picture until
// it is closed, or Esc, q, Enter or Ctrl-C is typed in either place, and its title says so; after
// a Ctrl-Break it closes at once, the "^C" also written to the console's transcript.
class WindowPresenter : public PictureObserver {
 public:
  // `terminal` is the console's text on standard output; `tell_on_error` whether standard error
  // is a console, where the end of the run is told too.
  WindowPresenter(ConsoleKeySource& keys, TextDisplay& terminal, const Codeset& codeset,
                  bool tell_on_error);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Opens the window; false when none can be had.
  bool Start() override;
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l);
  void RunWindow(std::promise<HWND>& created);
  void Paint(HWND window);
  void Show(const Screen& screen);
  void SetTitle(WindowText text);
  void SayHowToFinish();
  void WaitForTheEnd();
  void Close();

  ConsoleKeySource& keys_;
  TextDisplay& terminal_;
  const Codeset& codeset_;
  bool tell_on_error_;
  KeyMailbox mailbox_;
  Utf16Keys typed_;  // the window thread's
  std::thread thread_;
  std::atomic<HWND> window_{nullptr};
  std::mutex pixels_mutex_;
  std::vector<std::uint8_t> pixels_;  // the screen as last shown
  bool shown_current_ = false;
};

}  // namespace fourier
