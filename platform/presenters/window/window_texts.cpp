// The window's texts in Russian.
#include "platform/presenters/window/window_texts.hpp"

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/messages.hpp"

namespace fourier {
namespace {

constexpr Cp866Text kTitle = "Ряд Фурье: приближение ступенчатой функции";
constexpr Cp866Text kTitleRunOver =
    "Ряд Фурье: построение окончено. Закрыть окно: Esc, q или Enter";
constexpr Cp866Text kHowToFinish =
    "Построение окончено. Чтобы выйти, нажмите Esc, q или Enter здесь или в окне либо закройте "
    "окно.";

}  // namespace

std::string_view WindowTextOf(WindowText text) {
  switch (text) {
    case WindowText::kTitle:
      return Translated(kTitle);
    case WindowText::kTitleRunOver:
      return Translated(kTitleRunOver);
    case WindowText::kHowToFinish:
      return Translated(kHowToFinish);
  }
  return {};
}

}  // namespace fourier
