// The program's dialogue: the interval and the number of harmonics, the listing of the series,
// and the choice of how to show the graphs.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "analysis/analysis.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"
#include "plot/explore.hpp"
#include "plot/scene.hpp"

namespace fourier {

enum class DisplayChoice { kNone, kAllAtOnce, kOneByOne };

// Asks for l and n, fills the setup (grid and coefficients), lists the series and reads the
// key that chooses the display: the four steps below, in order. The texts are in the language
// chosen with UseMessages. `after_listing` (if any) runs once the listing is on the display,
// before the question. Chosen orders (if any) above the n read end the run there, before the
// listing, with a message and exit code 2.
DisplayChoice RunDialogue(Console& console, SeriesSetup& setup,
                          const std::function<void(const SeriesSetup&)>& after_listing = {},
                          std::span<const int> chosen_orders = {});

// Clears the console, asks for l and lays the grid.
void AskInterval(Console& console, SeriesSetup& setup);
// Asks for n: the low 16 bits of the number read, at most the tables' highest order.
void AskHarmonics(Console& console, SeriesSetup& setup);
// Tells, and ends the run with exit code 2, when the highest of the chosen orders is above n.
void CheckChosenOrders(Console& console, const SeriesSetup& setup,
                       std::span<const int> chosen_orders);
// Computes the coefficients and lists the series, each line as soon as it is computed.
void ListSeries(Console& console, SeriesSetup& setup);
// Asks how to draw: '1' all at once, '2' one by one, any other key neither.
DisplayChoice AskDisplay(Console& console);

// How the graphs are shown: at the scale of the framing, and whether the orders are explored
// with the keys once the chosen display has finished.
struct GraphOptions {
  Framing framing = Framing::kFixed;
  bool explore = false;
  ExploreSound sound;       // the exploring's 'p' and 'f'
  std::vector<int> orders;  // the orders drawn and stepped through, ascending; empty: all
};

// Shows the graphs the way that was chosen (or none), then explores the orders if asked (not
// after the choice of none).
void ShowGraphs(DisplayChoice choice, const SeriesSetup& setup, Graphics& graphics,
                Console& console, GraphOptions options = {});

// A whole run: the dialogue, then the graphs it asked for, with Ctrl-Break looked for at the end
// and the console flushed. Returns the exit code (0, or that of the ProgramExit that ended the
// run), after ending the graphics' run with it.
int RunToTheEnd(Console& console, Graphics& graphics, SeriesSetup& setup,
                const GraphOptions& options,
                const std::function<void(const SeriesSetup&)>& after_listing = {});
// The same without exploring, at the scale of the framing.
int RunToTheEnd(Console& console, Graphics& graphics, SeriesSetup& setup, Framing framing,
                const std::function<void(const SeriesSetup&)>& after_listing = {});

}  // namespace fourier
