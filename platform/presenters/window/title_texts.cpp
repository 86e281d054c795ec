// The titles and the closing line in Russian.
#include "platform/presenters/window/title_texts.hpp"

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
// {dash} and {arrows} stand for what code page 866 cannot hold; they are filled in the codeset
// the title is shown in.
constexpr Cp866Text kExploredOrderTitle =
    "Ряд Фурье: S_{k} из {n} {dash} {arrows}, Esc {dash} конец";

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

std::string OrderTitle(int order, int highest) {
  return Filled(Filled(std::string(Translated(kOrderTitle)), "{k}", std::to_string(order)), "{n}",
                std::to_string(highest));
}

std::string ExploredOrderTitle(int order, int highest, const Codeset& codeset) {
  const std::string cp866 =
      Filled(Filled(std::string(Translated(kExploredOrderTitle)), "{k}", std::to_string(order)),
             "{n}", std::to_string(highest));
  const bool utf8 = codeset.terminal_is_utf8();
  return Filled(Filled(codeset.FromCp866(cp866), "{dash}", utf8 ? "—" : "-"), "{arrows}",
                utf8 ? "←/→" : "<-/->");
}

}  // namespace fourier
