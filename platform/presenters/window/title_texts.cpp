// The titles and the closing line in Russian, translated.
#include "platform/presenters/window/title_texts.hpp"

#include "platform/text_console/messages.hpp"

namespace fourier {
namespace {

constexpr std::string_view kTitle = "Ряд Фурье: приближение ступенчатой функции";
constexpr std::string_view kFunctionTitle = "Ряд Фурье: приближение функции {formula}";
constexpr std::string_view kTitleRunOver = "Ряд Фурье: построение окончено. Закрыть окно: {keys}";
constexpr std::string_view kHowToFinish =
    "Построение окончено. Чтобы выйти, нажмите {keys} здесь или в окне либо закройте окно.";
constexpr std::string_view kOr = " или ";  // before the last of the closing keys
constexpr std::string_view kOrderTitle = "Ряд Фурье: S_{k} из {n}";
// {dash} and {arrows} stand for what the single-byte codesets cannot hold; they are filled in as
// the codeset the title is shown in can show them.
constexpr std::string_view kExploredOrderTitle =
    "Ряд Фурье: S_{k} из {n} {dash} {arrows}, Esc {dash} конец";

// " (formula)", or nothing for the step.
std::string FormulaAfter(std::string_view formula) {
  return formula.empty() ? std::string() : " (" + std::string(formula) + ")";
}

std::string WithClosingKeys(std::string_view text) {
  return Filled(std::string(text), "{keys}", ClosingKeyList(Translated(kOr)));
}

}  // namespace

std::string_view TitleTextOf(TitleText text) {
  switch (text) {
    case TitleText::kTitle:
      return Translated(kTitle);
    // Filled in once: the language is chosen before anything is shown.
    case TitleText::kTitleRunOver: {
      static const std::string title = WithClosingKeys(Translated(kTitleRunOver));
      return title;
    }
    case TitleText::kHowToFinish: {
      static const std::string line = WithClosingKeys(Translated(kHowToFinish));
      return line;
    }
  }
  return {};
}

std::string RunTitle(std::string_view formula) {
  if (formula.empty()) return std::string(Translated(kTitle));
  return Filled(std::string(Translated(kFunctionTitle)), "{formula}", formula);
}

std::string OrderTitle(int order, int highest, std::string_view formula) {
  return Filled(Filled(std::string(Translated(kOrderTitle)), "{k}", std::to_string(order)), "{n}",
                std::to_string(highest)) +
         FormulaAfter(formula);
}

std::string ExploredOrderTitle(int order, int highest, TitleSigns signs, std::string_view formula) {
  const std::string title =
      Filled(Filled(std::string(Translated(kExploredOrderTitle)), "{k}", std::to_string(order)),
             "{n}", std::to_string(highest) + FormulaAfter(formula));
  const bool unicode = signs == TitleSigns::kUnicode;
  return Filled(Filled(title, "{dash}", unicode ? "—" : "-"), "{arrows}",
                unicode ? "←/→" : "<-/->");
}

}  // namespace fourier
