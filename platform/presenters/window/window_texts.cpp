// The window's texts in Russian.
#include "platform/presenters/window/window_texts.hpp"

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/messages.hpp"

namespace fourier {
namespace {

constexpr Cp866Text kTitle = "Ряд Фурье: приближение ступенчатой функции";
constexpr Cp866Text kFunctionTitle = "Ряд Фурье: приближение функции {formula}";
constexpr Cp866Text kTitleRunOver = "Ряд Фурье: построение окончено. Закрыть окно: {keys}";
constexpr Cp866Text kHowToFinish =
    "Построение окончено. Чтобы выйти, нажмите {keys} здесь или в окне либо закройте окно.";
constexpr Cp866Text kOr = " или ";  // before the last of the closing keys
constexpr Cp866Text kOrderTitle = "Ряд Фурье: S_{k} из {n}";
// {dash} and {arrows} stand for what code page 866 cannot hold; they are filled in the codeset
// the title is shown in.
constexpr Cp866Text kExploredOrderTitle =
    "Ряд Фурье: S_{k} из {n} {dash} {arrows}, Esc {dash} конец";

// The text with the first `placeholder` replaced by `value`.
std::string Filled(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string filled(text);
  const std::size_t at = filled.find(placeholder);
  if (at != std::string::npos) filled.replace(at, placeholder.size(), value);
  return filled;
}

// The text with every `placeholder` replaced by `value`.
std::string FilledEvery(std::string text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
    text.replace(at, placeholder.size(), value);
    at += value.size();
  }
  return text;
}

// " (formula)", or nothing for the step.
std::string FormulaAfter(std::string_view formula) {
  return formula.empty() ? std::string() : " (" + std::string(formula) + ")";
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

std::string RunTitle(std::string_view formula) {
  if (formula.empty()) return std::string(Translated(kTitle));
  return Filled(Translated(kFunctionTitle), "{formula}", formula);
}

std::string OrderTitle(int order, int highest, std::string_view formula) {
  return Filled(Filled(Translated(kOrderTitle), "{k}", std::to_string(order)), "{n}",
                std::to_string(highest)) +
         FormulaAfter(formula);
}

std::string ExploredOrderTitle(int order, int highest, const Codeset& codeset,
                               std::string_view formula) {
  const std::string cp866 =
      Filled(Filled(Translated(kExploredOrderTitle), "{k}", std::to_string(order)), "{n}",
             std::to_string(highest) + FormulaAfter(formula));
  const bool utf8 = codeset.terminal_is_utf8();
  return FilledEvery(FilledEvery(codeset.FromCp866(cp866), "{dash}", utf8 ? "—" : "-"), "{arrows}",
                     utf8 ? "←/→" : "<-/->");
}

}  // namespace fourier
