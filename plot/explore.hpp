// The exploring of the orders once the pictures are done: the picture of one order at a time
// with its largest value and its error, or the coefficients' spectrum, stepped with keys.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/accuracy.hpp"
#include "analysis/series.hpp"
#include "analysis/sound.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/sound/player.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/keys.hpp"
#include "plot/curves.hpp"
#include "plot/scene.hpp"

namespace fourier {

enum class ExploreAction {
  kNothing,
  kDown,
  kUp,
  kFirst,
  kLast,
  kSwitchView,
  kPlayOrder,
  kPlayFunction,
  kToggleHarmonic,
  kToggleGibbsLine,
  kToggleZoom,
  kEnd
};

// What a key does while exploring: Left or '-' one order down, Right or '+' one up, Home to
// order 0, End to order n, 's' to the other view, 'p' plays the current order, 'f' the step
// function, 'h' shows or hides the current order's own term, 'g' the line of the overshoot's limit,
// 'z' the magnified view of the jump;
// Esc, 'q', Enter and the end of input end it; any other key does nothing.
ExploreAction ExploreActionOf(Key key);

enum class ExploreView { kCurve, kSpectrum };

// The orders 0 ... n of a computed series, one at a time, from order n in the curve's view.
// What every step needs is computed once: each order's curve kept per pixel column, and each
// order's accuracy. The setup must outlive it.
class Explorer {
 public:
  // The setup's n must be at least 0. With chosen orders (ascending, each at most n) only those
  // are stepped through, from the highest, Home and End going to the lowest and the highest.
  Explorer(const SeriesSetup& setup, Framing framing, std::span<const int> chosen_orders = {});

  // Moves the order (kept within the orders stepped through) or switches the view; whether
  // either changed.
  bool Apply(ExploreAction action);
  // Goes to order k, kept within 0 ... n; whether the order changed.
  bool GoTo(int k);

  // Draws the view of the current order and finishes it as "explore-K" or "spectrum-K". The
  // curve's view is the picture of order K that the display modes draw, with the readout in
  // place of their message; the spectrum has the same readout.
  void Show(Graphics& graphics) const;

  // The readout of the current order in the program's language (UTF-8), as in
  // "S_7: max 1.1842, rms 0.2245": the largest value of S_k at the grid points inside (0, l)
  // and the root mean square error over the grid, to four decimals ("-" where there is none).
  std::string Readout() const;

  int order() const { return order_; }
  int highest() const { return setup_.n; }
  ExploreView view() const { return view_; }
  bool harmonic_shown() const { return harmonic_; }
  bool gibbs_line_shown() const { return gibbs_line_; }
  bool zoomed() const { return zoomed_; }
  // The accuracy of an order, 0 ... n.
  const OrderAccuracy& accuracy(int k) const { return accuracy_[static_cast<std::size_t>(k)]; }

 private:
  void ShowCurve(Graphics& graphics) const;
  void ShowSpectrum(Graphics& graphics) const;
  // The order `steps` chosen orders up (down for negative) from the current one, kept within them.
  int ChosenStep(int steps) const;

  const SeriesSetup& setup_;
  Framing framing_;
  ColumnPolylines curves_;
  std::vector<OrderAccuracy> accuracy_;
  std::vector<int> chosen_;  // empty: every order 0 ... n
  int order_;
  ExploreView view_ = ExploreView::kCurve;
  bool harmonic_ = false;    // the term a_k cos + b_k sin drawn beside S_k
  bool gibbs_line_ = false;  // the dashed line at the overshoot's limit
  bool zoomed_ = false;      // the curve's view magnified around the jump
  // The curves by the magnified view's mapping, found the first time it is shown.
  mutable std::optional<ColumnPolylines> zoomed_curves_;
};

// Where the magnified view is centred: the jump nearest 0 in [0, l] (0 for the step, l/2 for the
// pulse, l for the sawtooth), or 0 for a function without a jump.
Extended ZoomCentre(const SeriesSetup& setup);
// The magnified view's mapping: l/4 on each side of the centre across the screen's width,
// -1.5 ... 1.5 across its height as --fit's; for l = 0, which has no width, the fixed one.
Mapping ZoomMapping(const SeriesSetup& setup);

// The colour of the current order's own term in the harmonic view, and of the Gibbs line.
inline constexpr std::uint8_t kHarmonicColour = kLightCyan;
inline constexpr std::uint8_t kGibbsLineColour = kLightMagenta;

// The value a_k cos(k pi x / l) + b_k sin(k pi x / l) of order k's own term (a_0 for k = 0).
Real HarmonicTerm(const SeriesSetup& setup, Real x, int k);

// The level the overshoot of the partial sums tends to beside the function's largest jump,
// 1 + 0.0895 times the jump for the step (1.179); nullopt for a function without a jump.
std::optional<Extended> GibbsLevel(const SeriesSetup& setup);

// Where the exploring's sounds are played (nowhere without a player), and at which tone.
struct ExploreSound {
  SoundPlayer* player = nullptr;
  int tone_hz = kDefaultToneHz;
};

// Explores the orders with the keys the console reads, from the picture of order n, until a key
// or the end of input ends it; Ctrl-Break ends the program there as at every key. Nothing for
// n < 0, which has no order to show. 'p' and 'f' play their sound (OrderSound, FunctionSound) on
// the sound's player; a key pressed while a sound plays stops it and acts, and at the end of
// input a sound playing is played to its end. With chosen orders, those only.
void ExploreOrders(const SeriesSetup& setup, Graphics& graphics, Console& console,
                   Framing framing = Framing::kFixed, const ExploreSound& sound = {},
                   std::span<const int> chosen_orders = {});

}  // namespace fourier
