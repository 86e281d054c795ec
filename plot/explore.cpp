// One order's picture or the spectrum at a time, its readout, and the keys that step through them.
#include "plot/explore.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/text_console/messages.hpp"
#include "platform/text_console/numbers.hpp"
#include "plot/fitted_grid.hpp"
#include "plot/mapping.hpp"
#include "plot/spectrum.hpp"

namespace fourier {
namespace {

// Lets the user step through the partial sums of a computed series, one picture or spectrum at a
// time. ExploreOrders builds an Explorer, shows it once, then loops: a key becomes an action,
// sound actions go to Played, and the rest go to Apply, whose true result triggers a redraw.
// Curves and accuracies of the orders are found when the Explorer is constructed, so a step only
// draws. The free functions give the magnified mapping, the Gibbs level and the single harmonic
// that the curve's view adds on request.
constexpr std::string_view kReadout = "S_{k}: наибольшее {max}, ср. кв. ошибка {rms}";
constexpr int kReadoutDecimals = 4;

// Where mode 2's message stands.
constexpr int kReadoutX = 10;
constexpr int kReadoutY = 10;

// An absent value gives "-", so the readout keeps its shape when an order has no such figure.
std::string Decimals(const std::optional<Extended>& value) {
  if (!value) return "-";
  return FormatReal(static_cast<long double>(*value), 0, kReadoutDecimals);
}

// The overshoot's limit beside a jump, as a part of the jump: the Wilbraham-Gibbs constant.
constexpr Extended kGibbsPart = 0.0895L;
// The dashes of the Gibbs line: this many pixels drawn, then as many left out.
constexpr int kDashPixels = 6;

// f just beside a point given as a multiple of l, on the side `towards` (+1 right, -1 left), the
// periodic extension's beyond the interval's ends.
Extended ValueBeside(const SeriesSetup& setup, Extended at, int towards) {
  constexpr Extended kBeside = 1e-6L;
  Extended u = at + towards * kBeside;
  // Positions are multiples of l, so one period is 2. Right of the end at = 1, u is 1.000001 and
  // wraps to -0.999999, the start of the next period.
  if (u > 1) u -= 2;
  if (u < -1) u += 2;
  return TargetValue(setup, Real::Store(u * setup.l.value())).value();
}

void DrawGibbsLine(const SeriesSetup& setup, Graphics& graphics, const Mapping& mapping) {
  const std::optional<Extended> level = GibbsLevel(setup);
  if (!level) return;
  const std::int64_t row = mapping.Row(Real::Store(*level));
  graphics.SetColor(kGibbsLineColour);
  // With 6-pixel dashes the first covers columns 0 to 5, 6 to 11 stay empty, and the next starts
  // at 12. The -1 in the end column is needed because Line draws both its ends.
  for (int x = 0; x < kScreenWidth; x += 2 * kDashPixels) {
    graphics.Line(x, row, x + kDashPixels - 1, row);
  }
}

void DrawHarmonicTerm(const SeriesSetup& setup, Graphics& graphics, const Mapping& mapping, int k) {
  graphics.SetColor(kHarmonicColour);
  const StepRange steps = OnScreenSteps(setup, mapping);
  // Step i joins points i - 1 and i, so the range must start at 1 or later; an empty range draws
  // nothing.
  for (std::int32_t i = steps.first; i <= steps.last; ++i) {
    const Real left = Real::Store(GridPoint(setup, i - 1));
    const Real right = Real::Store(GridPoint(setup, i));
    DrawSegment(graphics, mapping, left, HarmonicTerm(setup, left, k), right,
                HarmonicTerm(setup, right, k));
  }
}

// Holds curves 0 to n together, so the curve's index is its order. The mapping must be the one
// ShowCurve picks when not magnified, or the curves would not fit the scene beneath them.
ColumnPolylines AllCurves(const SeriesSetup& setup, Framing framing) {
  const Mapping mapping = PictureMapping(setup, framing);
  return PartialSumPolylines(setup, OnScreenSteps(setup, mapping), setup.n, mapping);
}

}  // namespace

// Needs 0 <= k <= n, as k indexes the coefficients unchecked. Order 0 returns before b is read:
// its term is the constant a_0.
Real HarmonicTerm(const SeriesSetup& setup, Real x, int k) {
  const auto order = static_cast<std::size_t>(k);
  const Extended a = setup.a[order].value();
  if (k == 0) return Real::Store(a);
  const Extended b = setup.b[order].value();
  // The angle and its sine and cosine as the partial sums take them.
  const SineCosine t = Trig::Of(((k * kPi) * x.value()) / setup.l.value());
  return Real::Store(a * t.cos + b * t.sin);
}

// Jumps are stored as multiples of l, so the nearest is picked in those units and scaled once at
// the end. Negative positions are skipped.
Extended ZoomCentre(const SeriesSetup& setup) {
  std::optional<Extended> nearest;
  for (const Extended at : setup.function->jumps) {
    if (at >= 0 && (!nearest || at < *nearest)) nearest = at;
  }
  return nearest.value_or(0) * setup.l.value();
}

Mapping ZoomMapping(const SeriesSetup& setup) {
  if (setup.l.value() == 0) return kFixedMapping;
  const Mapping fitted = FittedMapping(Real::Store(setup.l.value() / 4));
  // Shifting the origin left by the centre's distance in pixels brings the centre to the column
  // where the fitted mapping had x = 0. Rows are untouched.
  const std::int64_t centre_offset = Round(fitted.pixels_per_unit_x * ZoomCentre(setup));
  return {fitted.pixels_per_unit_x, fitted.pixels_per_unit_y, fitted.origin_x - centre_offset,
          fitted.origin_y};
}

// Works for rising and falling jumps alike, since the jump is taken as a positive height. Between
// -1 and 1 it is 2, giving 1 + 0.0895 * 2 = 1.179. With several jumps the highest level is
// returned.
std::optional<Extended> GibbsLevel(const SeriesSetup& setup) {
  std::optional<Extended> level;
  for (const Extended at : setup.function->jumps) {
    const Extended left = ValueBeside(setup, at, -1), right = ValueBeside(setup, at, 1);
    const Extended jump = left > right ? left - right : right - left;
    const Extended top = std::max(left, right) + kGibbsPart * jump;
    if (!level || top > *level) level = top;
  }
  return level;
}

ExploreAction ExploreActionOf(Key key) {
  // The end of input is tested first and is distinct from the End key, which goes to the last
  // order.
  if (key.kind == Key::Kind::kEnd) return ExploreAction::kEnd;
  if (key.IsScan(scancode::kLeft) || key.Is('-')) return ExploreAction::kDown;
  if (key.IsScan(scancode::kRight) || key.Is('+')) return ExploreAction::kUp;
  if (key.IsScan(scancode::kHome)) return ExploreAction::kFirst;
  if (key.IsScan(scancode::kEnd)) return ExploreAction::kLast;
  if (key.Is('s')) return ExploreAction::kSwitchView;
  if (key.Is('p')) return ExploreAction::kPlayOrder;
  if (key.Is('f')) return ExploreAction::kPlayFunction;
  if (key.Is('h')) return ExploreAction::kToggleHarmonic;
  if (key.Is('g')) return ExploreAction::kToggleGibbsLine;
  if (key.Is('z')) return ExploreAction::kToggleZoom;
  if (key.Is(keycode::kEsc) || key.Is('q') || key.Is(keycode::kEnter)) return ExploreAction::kEnd;
  return ExploreAction::kNothing;
}

// The order of the member declarations matters: chosen_ comes before order_, whose initializer
// reads it.
Explorer::Explorer(const SeriesSetup& setup, Framing framing, std::span<const int> chosen_orders)
    : setup_(setup),
      framing_(framing),
      curves_(AllCurves(setup, framing)),
      accuracy_(Accuracy(setup, setup.n)),
      chosen_(chosen_orders.begin(), chosen_orders.end()),
      order_(chosen_.empty() ? setup.n : chosen_.back()) {}

// Needs a non-empty, ascending chosen_. With orders 1, 3, 7 and order 3 current, the index is 1
// and a step up gives 7; another step up is clamped to index 2 and stays at 7.
int Explorer::ChosenStep(int steps) const {
  const auto at = std::lower_bound(chosen_.begin(), chosen_.end(), order_) - chosen_.begin();
  const auto index =
      std::clamp<std::ptrdiff_t>(at + steps, 0, static_cast<std::ptrdiff_t>(chosen_.size()) - 1);
  return chosen_[static_cast<std::size_t>(index)];
}

// At either end the clamped order equals the current one, so the result is false and the loop
// skips the redraw.
bool Explorer::GoTo(int k) {
  const int kept = std::clamp(k, 0, static_cast<int>(setup_.n));
  if (kept == order_) return false;
  order_ = kept;
  return true;
}

bool Explorer::Apply(ExploreAction action) {
  // Chosen orders replace only the four moves; any other action falls through to the switch below.
  if (!chosen_.empty()) {
    switch (action) {
      case ExploreAction::kDown:
        return GoTo(ChosenStep(-1));
      case ExploreAction::kUp:
        return GoTo(ChosenStep(1));
      case ExploreAction::kFirst:
        return GoTo(chosen_.front());
      case ExploreAction::kLast:
        return GoTo(chosen_.back());
      default:
        break;
    }
  }
  switch (action) {
    case ExploreAction::kDown:
      return GoTo(order_ - 1);
    case ExploreAction::kUp:
      return GoTo(order_ + 1);
    case ExploreAction::kFirst:
      return GoTo(0);
    case ExploreAction::kLast:
      return GoTo(setup_.n);
    case ExploreAction::kSwitchView:
      view_ = view_ == ExploreView::kCurve ? ExploreView::kSpectrum : ExploreView::kCurve;
      return true;
    case ExploreAction::kToggleHarmonic:
      harmonic_ = !harmonic_;
      return true;
    case ExploreAction::kToggleGibbsLine:
      gibbs_line_ = !gibbs_line_;
      return true;
    case ExploreAction::kToggleZoom:
      zoomed_ = !zoomed_;
      return true;
    // Sounds and the end are dealt with by ExploreOrders before it calls Apply.
    case ExploreAction::kNothing:
    case ExploreAction::kPlayOrder:
    case ExploreAction::kPlayFunction:
    case ExploreAction::kEnd:
      break;
  }
  return false;
}

std::string Explorer::Readout() const {
  const OrderAccuracy& values = accuracy(order_);
  return Filled(Filled(Filled(std::string(Translated(kReadout)), "{k}", std::to_string(order_)),
                       "{max}", Decimals(values.largest_inside)),
                "{rms}", Decimals(values.rms_error));
}

void Explorer::Show(Graphics& graphics) const {
  if (view_ == ExploreView::kCurve) {
    ShowCurve(graphics);
  } else {
    ShowSpectrum(graphics);
  }
}

// As mode 2 draws the picture of an order, with the readout for its message; magnified, the same
// around the jump with the fitted grid.
void Explorer::ShowCurve(Graphics& graphics) const {
  // For l = 0 the toggle is ignored and the ordinary scene is drawn.
  const bool zoomed = zoomed_ && setup_.l.value() != 0;
  const Mapping mapping = zoomed ? ZoomMapping(setup_) : PictureMapping(setup_, framing_);
  if (zoomed) {
    graphics.InitGraph(kEgaDriver, kEgaHighMode);
    DrawFittedGrid(graphics, mapping);
    // Drawn in white, the colour DrawFittedGrid leaves set.
    TargetPolyline(setup_, OnScreenSteps(setup_, mapping), mapping).Draw(0, 0, graphics);
    // The magnified mapping depends on the setup alone, so one computation serves all orders and
    // later toggles.
    if (!zoomed_curves_) {
      zoomed_curves_ =
          PartialSumPolylines(setup_, OnScreenSteps(setup_, mapping), setup_.n, mapping);
    }
  } else {
    DrawScene(setup_, graphics, Evaluation::kFast, framing_);
  }
  graphics.SetColor(kYellow);
  (zoomed ? *zoomed_curves_ : curves_).Draw(order_, order_, graphics);
  if (harmonic_) DrawHarmonicTerm(setup_, graphics, mapping, order_);
  if (gibbs_line_) DrawGibbsLine(setup_, graphics, mapping);
  // The harmonic and the Gibbs line change the current colour, so yellow is set again for the
  // readout.
  graphics.SetColor(kYellow);
  graphics.OutTextXY(kReadoutX, kReadoutY, Readout());
  graphics.OrderShown(order_, setup_.n, OrderView::kExplored);
  graphics.PictureFinished("explore-" + std::to_string(order_));
}

void Explorer::ShowSpectrum(Graphics& graphics) const {
  graphics.InitGraph(kEgaDriver, kEgaHighMode);
  // Only the Gibbs flag is passed on; the harmonic and zoom toggles keep their state but change
  // nothing in this view.
  DrawSpectrum(setup_, graphics, order_, gibbs_line_);
  graphics.SetColor(kYellow);
  graphics.OutTextXY(kReadoutX, kReadoutY, Readout());
  graphics.OrderShown(order_, setup_.n, OrderView::kExplored);
  graphics.PictureFinished("spectrum-" + std::to_string(order_));
}

namespace {

// Plays the sound a key asks for; false for any other action.
bool Played(ExploreAction action, const Explorer& explorer, const SeriesSetup& setup,
            const ExploreSound& sound) {
  if (action != ExploreAction::kPlayOrder && action != ExploreAction::kPlayFunction) return false;
  // Without a player the key still counts as handled, so the caller goes on to the next key.
  if (sound.player == nullptr) return true;
  const std::vector<std::int16_t> samples = action == ExploreAction::kPlayOrder
                                                ? OrderSound(setup, explorer.order(), sound.tone_hz)
                                                : FunctionSound(setup, sound.tone_hz);
  sound.player->Play(samples, kSampleRate);
  return true;
}

}  // namespace

void ExploreOrders(const SeriesSetup& setup, Graphics& graphics, Console& console, Framing framing,
                   const ExploreSound& sound, std::span<const int> chosen_orders) {
  // Must come before the Explorer, which needs n of at least 0.
  if (setup.n < 0) return;
  Explorer explorer(setup, framing, chosen_orders);
  explorer.Show(graphics);
  for (;;) {
    const Key key = console.ReadAnyKey();
    // Done before the key is interpreted, so even a key without an action stops the sound, and 'p'
    // pressed again starts it anew.
    if (sound.player != nullptr) {
      // Typed input that ends lets the sound play out; a key stops it.
      if (key.kind == Key::Kind::kEnd) {
        sound.player->Finish();
      } else {
        sound.player->Stop();
      }
    }
    const ExploreAction action = ExploreActionOf(key);
    if (action == ExploreAction::kEnd) return;
    if (Played(action, explorer, setup, sound)) continue;
    if (explorer.Apply(action)) explorer.Show(graphics);
  }
}

}  // namespace fourier
