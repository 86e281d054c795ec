// What every window that shows the pictures does, whatever draws it (SDL2, GDI): its titles, the
// moments it shows the screen at, and the end of the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/graphics.hpp"
#include "platform/presenters/window/title_texts.hpp"
#include "platform/text_console/keys.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// A window beside the console: the keys typed in either reach the console. Its title names the
// program, then the order shown alone or explored. Once the run is over, the window keeps the
// last picture until it is closed, or one of kClosingKeys is typed in either place, and its title
// says so (and standard error, where a person reads it); after a Ctrl-Break it closes at once,
// the "^C" also written to the console's transcript.
class WindowPresenter : public PictureObserver {
 public:
  void PictureFinished(const Screen& screen, std::string_view name) override;
  void OrderShown(int order, int highest, OrderView view) override;
  void FunctionShown(std::string_view formula) override;
  void Changed(const Screen& screen) override;
  void Waiting(const Screen& screen) override;
  void RunEnded(const Screen& screen, int exit_code) override;

 protected:
  // `text` is the text the program writes on standard output.
  explicit WindowPresenter(TextOutput& text) : text_(text) {}

  // What the device does:
  // whether the window is open;
  virtual bool open() const = 0;
  // shows the screen in it (nothing once it is closed);
  virtual void Draw(const Screen& screen) = 0;
  // sets its title;
  virtual void SetTitle(const std::string& utf8) = 0;
  // writes the line on standard error, after the console's text, where a person reads it (a
  // terminal, a console);
  virtual void TellOnError(std::string_view utf8) = 0;
  // the next key typed in either place; none now and then (a signal, a look around);
  virtual std::optional<Key> ReadKey() = 0;
  // after no key: whether the wait is over anyway (the keys failed);
  virtual bool KeysFailed() const = 0;
  // closes the window and parts its keys from the console's.
  virtual void CloseAtTheEnd() = 0;

  // Sets the title to one of the title texts.
  void SetTitleTo(TitleText text);

 private:
  void Show(const Screen& screen);
  // Waits until the window is closed or a key that ends the wait is typed in either place.
  void WaitForTheEnd();

  TextOutput& text_;
  bool shown_current_ = false;
  std::string formula_;  // of the function shown, when it is not the step
};

}  // namespace fourier
