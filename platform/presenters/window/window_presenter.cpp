// The titles, the moments and the end of the run of every window that shows the pictures.
#include "platform/presenters/window/window_presenter.hpp"

#include "platform/runtime/exit_codes.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {
void WindowPresenter::Show(const Screen& screen) {
  Draw(screen);
  shown_current_ = true;
}

void WindowPresenter::PictureFinished(const Screen& screen, std::string_view) {
  Show(screen);
}

void WindowPresenter::OrderShown(int order, int highest, OrderView view) {
  SetTitle(view == OrderView::kInTurn
               ? OrderTitle(order, highest, formula_)
               : ExploredOrderTitle(order, highest, TitleSigns::kUnicode, formula_));
}

void WindowPresenter::FunctionShown(std::string_view formula) {
  formula_ = formula;
}

void WindowPresenter::Changed(const Screen& screen) {
  Show(screen);
}

void WindowPresenter::Waiting(const Screen& screen) {
  if (!shown_current_) Show(screen);
  shown_current_ = false;  // what comes next (an echo, a new picture) changes it
}

void WindowPresenter::SetTitleTo(TitleText text) {
  SetTitle(text == TitleText::kTitle ? RunTitle(formula_) : std::string(TitleTextOf(text)));
}

void WindowPresenter::WaitForTheEnd() {
  for (;;) {
    const std::optional<Key> key = ReadKey();
    if (!key) {  // a Ctrl-Break (SIGINT, the console's) ends the wait as Ctrl-C does
      if (BreakSignalled() || KeysFailed()) return;
      continue;
    }
    if (!open() || EndsTheWait(*key)) return;
  }
}

void WindowPresenter::RunEnded(const Screen& screen, int exit_code) {
  if (exit_code == kExitCtrlBreak) {
    // Stopped at once (Ctrl-C in either place, or the window closed): the console's transcript
    // ends as the picture does.
    text_.Write("^C\n");
    text_.Flush();
  } else if (open()) {
    Show(screen);
    SetTitleTo(TitleText::kTitleRunOver);
    TellOnError(TitleTextOf(TitleText::kHowToFinish));
    WaitForTheEnd();
  }
  CloseAtTheEnd();
}

}  // namespace fourier
