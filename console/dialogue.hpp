// The program's dialogue: the interval and the number of harmonics, the listing of the series,
// and the choice of how to show the graphs.
#pragma once

#include "analysis/analysis.hpp"
#include "platform/console.hpp"

namespace fourier {

enum class DisplayChoice { kNone, kAllAtOnce, kOneByOne };

// Asks for l and n, fills the setup (grid and coefficients), lists the series and reads the
// key that chooses the display. An n above the tables' highest order is taken as that order.
DisplayChoice RunDialogue(Console& console, SeriesSetup& setup);

}  // namespace fourier
