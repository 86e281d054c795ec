// The window's texts in Russian.
#include "platform/presenters/window/window_texts.hpp"

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/messages.hpp"

namespace fourier {
namespace {

constexpr Cp866Text kTitle = "Ряд Фурье: приближение ступенчатой функции";
constexpr Cp866Text kTitleRunOver = "Ряд Фурье: построение окончено. Закрыть окно: {keys}";
constexpr Cp866Text kHowToFinish =
    "Построение окончено. Чтобы выйти, нажмите {keys} здесь или в окне либо закройте окно.";
constexpr Cp866Text kOr = " или ";  // before the last of the closing keys
constexpr Cp866Text kOrderTitle = "Ряд Фурье: S_{k} из {n}";

// The text with the first `placeholder` replaced by `value`.
std::string Filled(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string filled(text);
  const std::size_t at = filled.find(placeholder);
  if (at != std::string::npos) filled.replace(at, placeholder.size(), value);
  return filled;
}

std::string WithClosingKeys(std::string_view text) {
  return Filled(text, "{keys}", ClosingKeyList(Translated(kOr)));
}

}  // namespace

std::string_view WindowTextOf(WindowText text) {
  switch (text) {
    case WindowText::kTitle:
      return Translated(kTitle);
    // Filled in once: the language is chosen before anything is shown.
    case WindowText::kTitleRunOver: {
      static const std::string title = WithClosingKeys(Translated(kTitleRunOver));
      return title;
    }
    case WindowText::kHowToFinish: {
      static const std::string line = WithClosingKeys(Translated(kHowToFinish));
      return line;
    }
  }
  return {};
}

std::string OrderTitle(int order, int highest) {
  return Filled(Filled(Translated(kOrderTitle), "{k}", std::to_string(order)), "{n}",
                std::to_string(highest));
}

}  // namespace fourier
