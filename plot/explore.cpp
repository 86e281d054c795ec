// One order's picture or the spectrum at a time, its readout, and the keys that step through them.
#include "plot/explore.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/text_console/cp866.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/text_console/numbers.hpp"
#include "plot/mapping.hpp"
#include "plot/spectrum.hpp"

namespace fourier {
namespace {

constexpr Cp866Text kReadout = "S_{k}: наибольшее {max}, ср. кв. ошибка {rms}";
constexpr int kReadoutDecimals = 4;

// Where mode 2's message stands.
constexpr int kReadoutX = 10;
constexpr int kReadoutY = 10;

std::string Decimals(const std::optional<Extended>& value) {
  if (!value) return "-";
  return FormatReal(static_cast<long double>(*value), 0, kReadoutDecimals);
}

ColumnPolylines AllCurves(const SeriesSetup& setup, Framing framing) {
  const Mapping mapping = PictureMapping(setup, framing);
  return PartialSumPolylines(setup, OnScreenSteps(setup, mapping), setup.n, mapping);
}

}  // namespace

ExploreAction ExploreActionOf(Key key) {
  if (key.kind == Key::Kind::kEnd) return ExploreAction::kEnd;
  if (key.IsScan(scancode::kLeft) || key.Is('-')) return ExploreAction::kDown;
  if (key.IsScan(scancode::kRight) || key.Is('+')) return ExploreAction::kUp;
  if (key.IsScan(scancode::kHome)) return ExploreAction::kFirst;
  if (key.IsScan(scancode::kEnd)) return ExploreAction::kLast;
  if (key.Is('s')) return ExploreAction::kSwitchView;
  if (key.Is('p')) return ExploreAction::kPlayOrder;
  if (key.Is('f')) return ExploreAction::kPlayFunction;
  if (key.Is(keycode::kEsc) || key.Is('q') || key.Is(keycode::kEnter)) return ExploreAction::kEnd;
  return ExploreAction::kNothing;
}

Explorer::Explorer(const SeriesSetup& setup, Framing framing, std::span<const int> chosen_orders)
    : setup_(setup),
      framing_(framing),
      curves_(AllCurves(setup, framing)),
      accuracy_(Accuracy(setup, setup.n)),
      chosen_(chosen_orders.begin(), chosen_orders.end()),
      order_(chosen_.empty() ? setup.n : chosen_.back()) {}

int Explorer::ChosenStep(int steps) const {
  const auto at = std::lower_bound(chosen_.begin(), chosen_.end(), order_) - chosen_.begin();
  const auto index =
      std::clamp<std::ptrdiff_t>(at + steps, 0, static_cast<std::ptrdiff_t>(chosen_.size()) - 1);
  return chosen_[static_cast<std::size_t>(index)];
}

bool Explorer::GoTo(int k) {
  const int kept = std::clamp(k, 0, static_cast<int>(setup_.n));
  if (kept == order_) return false;
  order_ = kept;
  return true;
}

bool Explorer::Apply(ExploreAction action) {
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

// As mode 2 draws the picture of an order, with the readout for its message.
void Explorer::ShowCurve(Graphics& graphics) const {
  DrawScene(setup_, graphics, Evaluation::kFast, framing_);
  graphics.SetColor(kYellow);
  curves_.Draw(order_, order_, graphics);
  graphics.OutTextXY(kReadoutX, kReadoutY, Readout());
  graphics.OrderShown(order_, setup_.n, OrderView::kExplored);
  graphics.PictureFinished("explore-" + std::to_string(order_));
}

void Explorer::ShowSpectrum(Graphics& graphics) const {
  graphics.InitGraph(kEgaDriver, kEgaHighMode);
  DrawSpectrum(setup_, graphics, order_);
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
  if (setup.n < 0) return;
  Explorer explorer(setup, framing, chosen_orders);
  explorer.Show(graphics);
  for (;;) {
    const Key key = console.ReadAnyKey();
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
