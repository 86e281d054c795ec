// The titles of the pictures (the window's, and the terminal's while it shows them) and the line
// that says how to close the window, in one table, translated like every text of the program.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "platform/text_console/keys.hpp"

namespace fourier {

// A key that closes the window once the run is over, typed in it or in the terminal.
struct ClosingKey {
  std::string_view name;  // as the texts name it
  unsigned char code;
};
// The one list of them, which the window's title and its line on standard error, --help, the
// manual page and the README name.
inline constexpr ClosingKey kClosingKeys[] = {
    {"Esc", keycode::kEsc}, {"q", 'q'}, {"Enter", keycode::kEnter}, {"Ctrl-C", keycode::kCtrlC}};

// Whether the key ends the wait of a finished run (typed in the window or in the terminal): one of
// the closing keys, Q as q, or the end of the input.
inline bool EndsTheWait(Key key) {
  if (key.kind == Key::Kind::kEnd || key.Is('Q')) return true;
  for (const ClosingKey& closing : kClosingKeys) {
    if (key.Is(closing.code)) return true;
  }
  return false;
}

// The names of the closing keys, "Esc, q, Enter or Ctrl-C", with `or_word` (" or " or its
// translation) before the last.
inline std::string ClosingKeyList(std::string_view or_word) {
  std::string list;
  for (std::size_t i = 0; i < std::size(kClosingKeys); ++i) {
    if (i > 0) list += i + 1 == std::size(kClosingKeys) ? or_word : std::string_view(", ");
    list += kClosingKeys[i].name;
  }
  return list;
}

enum class TitleText {
  kTitle,         // the window's title during the run
  kTitleRunOver,  // its title once the run is over and the window waits to be closed
  kHowToFinish,   // the line on standard error (a terminal) once the run is over
};

// The text in the program's language, in UTF-8 like every text of the program.
std::string_view TitleTextOf(TitleText text);

// The title during the run, kTitle's text, or for a function other than the step (its formula
// in ASCII given) "Ряд Фурье: приближение функции x / l", in the program's language.
std::string RunTitle(std::string_view formula = {});

// The title while one order of 0 to `highest` is shown alone, "Ряд Фурье: S_3 из 7" (with
// " (x / l)" after it for a function other than the step, its formula given), in the program's
// language; the terminal's title says the same.
std::string OrderTitle(int order, int highest, std::string_view formula = {});

// The signs a title is written with: the dash and the arrows, or for a terminal whose codeset is
// not UTF-8 (code page 866 and the single-byte codesets have neither) "-" and "<-/->".
enum class TitleSigns { kUnicode, kAscii };

// The title while the orders are explored, "Ряд Фурье: S_5 из 7 — ←/→, Esc — конец" (the
// formula after the order as in OrderTitle), in the program's language and with those signs.
std::string ExploredOrderTitle(int order, int highest, TitleSigns signs,
                               std::string_view formula = {});

}  // namespace fourier
