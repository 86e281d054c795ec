// The spectrum's scale, bars, labels and the mark of the current order.
#include "plot/spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "plot/fitted_grid.hpp"

namespace fourier {
namespace {

constexpr int kGlyphSize = 8;        // the 8x8 font
constexpr int kWidestBar = 16;       // a bar of few orders stays a bar, not a block
constexpr int kLowestLineGap = 24;   // pixels at least between the scale's lines
constexpr int kLowestLabelGap = 32;  // pixels at least between the orders' labels
constexpr int kMarkRow = kSpectrumBottom + 5;
constexpr int kOrderLabelRow = kSpectrumBottom + 12;
constexpr int kLegendRow = 24;  // below the readout's row
constexpr int kOrderLabelSteps[] = {1, 2, 5, 10, 20, 50, 100};

// The place of the orders' bars: each order from `first` on has a slot of `slot` columns, the
// slots `margin` columns from the left so that they stand in the middle; its two bars are `bar`
// columns wide each, the sine's first, `offset` columns into its slot.
struct BarPlaces {
  int first, slot, margin, bar, offset;
  int SineLeft(int k) const { return kSpectrumLeft + margin + (k - first) * slot + offset; }
  int CosineLeft(int k) const { return SineLeft(k) + bar; }
};

// The first order with bars: 0 for an even function (its constant term a0 beside its cosines),
// 1 otherwise.
int FirstBarOrder(const SeriesSetup& setup) {
  return setup.function->even ? 0 : 1;
}

BarPlaces BarPlacesFor(int first, int n) {
  constexpr int kWidth = kSpectrumRight - kSpectrumLeft;
  const int orders = std::max(n - first + 1, 1);
  const int slot = kWidth / orders;
  const int gap = std::max(1, slot / 4);
  const int bar = std::clamp((slot - gap) / 2, 1, kWidestBar);
  return {first, slot, (kWidth - slot * orders) / 2, bar, (slot - 2 * bar) / 2};
}

// A bar of `height` pixels from the zero row, `width` columns from `left`.
void DrawBar(Graphics& graphics, const SpectrumScale& scale, int left, int width,
             std::int64_t height) {
  if (height == 0) return;
  const std::int64_t start = height > 0 ? scale.zero_row - 1 : scale.zero_row + 1;
  const std::int64_t end = scale.zero_row - height;
  for (int x = left; x < left + width; ++x) graphics.Line(x, start, x, end);
}

// The red lines at the multiples of a round step and their labels, left of the bars.
void DrawScaleLines(Graphics& graphics, const SpectrumScale& scale) {
  const Extended step = RoundStepAtLeast(kLowestLineGap / scale.pixels_per_unit);
  // The multiples of the step between the top and the bottom row.
  const auto lines_within = [&](std::int64_t pixels) {
    const Extended reach = static_cast<Extended>(pixels) / scale.pixels_per_unit;
    return static_cast<int>(std::floor(static_cast<long double>(reach / step)));
  };
  const int highest = lines_within(scale.zero_row - kSpectrumTop);
  for (int j = -lines_within(kSpectrumBottom - scale.zero_row); j <= highest; ++j) {
    const Extended value = static_cast<Extended>(j) * step;
    const std::int64_t row = scale.zero_row - Round(value * scale.pixels_per_unit);
    graphics.SetColor(kRed);
    if (j != 0) graphics.Line(kSpectrumLeft, row, kSpectrumRight - 1, row);
    const std::string label = GridLabel(value);
    graphics.SetColor(kWhite);
    graphics.OutTextXY(kSpectrumLeft - 4 - kGlyphSize * static_cast<int>(label.size()),
                       static_cast<int>(row) - kGlyphSize / 2, label);
  }
}

// The labels of order 1 and of the multiples of the smallest step that leaves them room.
void DrawOrderLabels(Graphics& graphics, const BarPlaces& places, int n) {
  const int* every = std::find_if(std::begin(kOrderLabelSteps), std::end(kOrderLabelSteps) - 1,
                                  [&](int step) { return step * places.slot >= kLowestLabelGap; });
  graphics.SetColor(kLightGray);
  for (int k = places.first; k <= n; ++k) {
    if (k > 1 && k % *every != 0) continue;
    const std::string label = std::to_string(k);
    const int middle = places.SineLeft(k) + places.bar;
    graphics.OutTextXY(middle - kGlyphSize * static_cast<int>(label.size()) / 2, kOrderLabelRow,
                       label);
  }
}

// The power the coefficients fall with: 1/k beside a jump, 1/k^2 for a continuous function.
int DecayPower(const SeriesSetup& setup) {
  return setup.function->jumps.empty() ? 2 : 1;
}

Extended LargestMagnitude(ClosedForm form) {
  return std::max(form.a < 0 ? -form.a : form.a, form.b < 0 ? -form.b : form.b);
}

bool AnyNegativeCoefficient(const SeriesSetup& setup, int n) {
  const bool backwards = setup.l.value() < 0;
  for (int k = 1; k <= n; ++k) {
    const ClosedForm form = setup.function->closed_form(static_cast<std::int16_t>(k), backwards);
    if (form.a < 0 || form.b < 0) return true;
  }
  return false;
}

// The envelope through the bars' tops, and mirrored below the zero line where coefficients are
// negative.
void DrawEnvelope(const SeriesSetup& setup, Graphics& graphics, const SpectrumScale& scale, int n) {
  if (n < 2) return;
  graphics.SetColor(kEnvelopeColour);
  const bool below_as_well = AnyNegativeCoefficient(setup, n);
  for (int k = 2; k <= n; ++k) {
    const std::int64_t before = scale.Height(Real::Store(SpectrumEnvelope(setup, k - 1)));
    const std::int64_t here = scale.Height(Real::Store(SpectrumEnvelope(setup, k)));
    const int x1 = EnvelopeColumn(setup, k - 1), x2 = EnvelopeColumn(setup, k);
    graphics.Line(x1, scale.zero_row - before, x2, scale.zero_row - here);
    if (below_as_well) graphics.Line(x1, scale.zero_row + before, x2, scale.zero_row + here);
  }
}

}  // namespace

Extended SpectrumEnvelope(const SeriesSetup& setup, int k) {
  const int n = std::min<int>(setup.n, kMaxOrder);
  const int power = DecayPower(setup);
  const bool backwards = setup.l.value() < 0;
  Extended largest = 0;
  for (int j = 1; j <= n; ++j) {
    const ClosedForm form = setup.function->closed_form(static_cast<std::int16_t>(j), backwards);
    const Extended scaled = LargestMagnitude(form) * static_cast<Extended>(power == 1 ? j : j * j);
    largest = std::max(largest, scaled);
  }
  return largest / static_cast<Extended>(power == 1 ? k : k * k);
}

int EnvelopeColumn(const SeriesSetup& setup, int k) {
  const BarPlaces places = BarPlacesFor(FirstBarOrder(setup), std::min<int>(setup.n, kMaxOrder));
  const int left = setup.function->even ? places.CosineLeft(k) : places.SineLeft(k);
  return left + (places.bar - 1) / 2;
}

std::int64_t SpectrumScale::Height(Real value) const {
  return Round(value.value() * pixels_per_unit);
}

SpectrumScale SpectrumScaleOf(const SeriesSetup& setup) {
  Extended highest = 0, lowest = 0;
  if (FirstBarOrder(setup) == 0 && setup.n >= 0) {
    highest = std::max(highest, setup.a[0].value());
    lowest = std::min(lowest, setup.a[0].value());
  }
  for (int k = 1; k <= std::min<int>(setup.n, kMaxOrder); ++k) {
    for (const Real coefficient : {setup.a[k], setup.b[k]}) {
      highest = std::max(highest, coefficient.value());
      lowest = std::min(lowest, coefficient.value());
    }
  }
  if (highest == lowest) highest = 1;  // no coefficient but 0: any scale shows them
  const Extended pixels_per_unit = (kSpectrumBottom - kSpectrumTop) / (highest - lowest);
  return {kSpectrumTop + std::int64_t{Round(highest * pixels_per_unit)}, pixels_per_unit};
}

void DrawSpectrum(const SeriesSetup& setup, Graphics& graphics, int current, bool gibbs) {
  const int n = std::min<int>(setup.n, kMaxOrder);
  const SpectrumScale scale = SpectrumScaleOf(setup);
  const BarPlaces places = BarPlacesFor(FirstBarOrder(setup), n);
  DrawScaleLines(graphics, scale);
  if (places.first == 0 && n >= 0) {
    graphics.SetColor(kCosineBarColour);
    DrawBar(graphics, scale, places.CosineLeft(0), places.bar, scale.Height(setup.a[0]));
  }
  for (int k = 1; k <= n; ++k) {
    const bool dim = gibbs && k > current;
    graphics.SetColor(dim ? kDimSineBarColour : kSineBarColour);
    DrawBar(graphics, scale, places.SineLeft(k), places.bar, scale.Height(setup.b[k]));
    graphics.SetColor(dim ? kDimCosineBarColour : kCosineBarColour);
    DrawBar(graphics, scale, places.CosineLeft(k), places.bar, scale.Height(setup.a[k]));
  }
  if (gibbs) DrawEnvelope(setup, graphics, scale, n);
  graphics.SetColor(kWhite);
  graphics.Line(kSpectrumLeft, scale.zero_row, kSpectrumRight - 1, scale.zero_row);
  graphics.Line(kSpectrumLeft - 1, kSpectrumTop, kSpectrumLeft - 1, kSpectrumBottom);
  if (current >= places.first && current <= n) {
    const int left = places.SineLeft(current) - 1, right = places.CosineLeft(current) + places.bar;
    for (int row = kMarkRow; row < kMarkRow + 2; ++row) graphics.Line(left, row, right, row);
  }
  DrawOrderLabels(graphics, places, n);
  graphics.SetColor(kSineBarColour);
  graphics.OutTextXY(400, kLegendRow, "b_k (sin)");
  graphics.SetColor(kCosineBarColour);
  graphics.OutTextXY(504, kLegendRow, "a_k (cos)");
}

}  // namespace fourier
