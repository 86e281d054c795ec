// The titles of the pictures (the window's, and the terminal's while it shows them) and the line
// that says how to close the window, in one table, translated like every text of the program.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "platform/text_console/codeset.hpp"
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

// The text in the program's language, in code page 866 like every text of the program.
std::string_view TitleTextOf(TitleText text);

// The title while one order of 0 to `highest` is shown alone, "Ряд Фурье: S_3 из 7", in the
// program's language and code page 866; the terminal's title says the same.
std::string OrderTitle(int order, int highest);

// The title while the orders are explored, "Ряд Фурье: S_5 из 7 — ←/→, Esc — конец", in the
// program's language and in `codeset` (with "-" and "<-/->" where it is not UTF-8, since code
// page 866 and the single-byte codesets have neither the dash nor the arrows).
std::string ExploredOrderTitle(int order, int highest, const Codeset& codeset);

}  // namespace fourier
