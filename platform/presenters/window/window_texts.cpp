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

namespace {

constexpr Cp866Text kOrderTitle = "Ряд Фурье: S_{k} из {n}";

// The text with the first `placeholder` replaced by `value`.
std::string Filled(std::string text, std::string_view placeholder, int value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), std::to_string(value));
  return text;
}

}  // namespace

std::string OrderTitle(int order, int highest) {
  return Filled(Filled(std::string(Translated(kOrderTitle)), "{k}", order), "{n}", highest);
}

}  // namespace fourier
