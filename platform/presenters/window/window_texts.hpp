// What the window says to the user, in one table, translated like every text of the program.
#pragma once

#include <string>
#include <string_view>

namespace fourier {

enum class WindowText {
  kTitle,         // the window's title during the run
  kTitleRunOver,  // its title once the run is over and the window waits to be closed
  kHowToFinish,   // the line on standard error (a terminal) once the run is over
};

// The text in the program's language, in code page 866 like every text of the program.
std::string_view WindowTextOf(WindowText text);

// The title while one order of 0 to `highest` is shown alone, "Ряд Фурье: S_3 из 7", in the
// program's language and code page 866; the terminal's title says the same.
std::string OrderTitle(int order, int highest);

}  // namespace fourier
