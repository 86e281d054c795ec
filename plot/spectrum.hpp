// The coefficients' spectrum: a bar for each order's sine and cosine coefficient, to one scale.
#pragma once

#include <cstdint>

#include "analysis/series.hpp"
#include "platform/graphics/graphics.hpp"

namespace fourier {

// The bars stand in the columns kSpectrumLeft ... kSpectrumRight - 1 and reach no higher than
// the row kSpectrumTop and no lower than kSpectrumBottom; the orders' labels are below them.
inline constexpr int kSpectrumLeft = 64;
inline constexpr int kSpectrumRight = 632;
inline constexpr int kSpectrumTop = 40;
inline constexpr int kSpectrumBottom = 310;

// The colours of the bars: the sine coefficients' as the partial sums', the cosine ones' beside.
inline constexpr std::uint8_t kSineBarColour = kYellow;
inline constexpr std::uint8_t kCosineBarColour = kLightCyan;

// With the Gibbs view: the closed-form envelope of the coefficients and the dimmed colours of the
// bars above the current order.
inline constexpr std::uint8_t kEnvelopeColour = kLightMagenta;
inline constexpr std::uint8_t kDimSineBarColour = kBrown;
inline constexpr std::uint8_t kDimCosineBarColour = kCyan;

// The scale of the bars: the row of the value 0 and the pixels per unit, so that the highest
// and the lowest of a_1 ... a_n and b_1 ... b_n (and 0, and a0 for an even function) span the
// rows kSpectrumTop ... kSpectrumBottom.
struct SpectrumScale {
  std::int64_t zero_row;
  Extended pixels_per_unit;
  // The height of a value's bar in pixels: up from the zero row when positive, down when
  // negative; 0 (no bar) when it rounds to less than a pixel.
  std::int64_t Height(Real value) const;
};
SpectrumScale SpectrumScaleOf(const SeriesSetup& setup);

// Draws the spectrum of orders 1 ... n on the screen as it is: the scale's red lines at round
// values with their labels in the 8x8 font, the white zero line, b_k in kSineBarColour and a_k
// beside it in kCosineBarColour, the orders' labels, the legend, and a white mark under the
// bars of order `current`. An even function's spectrum starts at order 0, with the bar of a0 in
// the cosines' place (it has no b_0); another's at order 1 (order 0 has no mark).
// With `gibbs`, the bars above the current order are dimmed and the envelope is drawn over them.
void DrawSpectrum(const SeriesSetup& setup, Graphics& graphics, int current, bool gibbs = false);

// The envelope of the coefficients' magnitudes at order k (k >= 1), from the closed forms:
// C / k^p with p = 1 for a function with a jump (1/k, 4/(k pi) for the step) and 2 for a
// continuous one, C the largest |coefficient| j^p of the orders j = 1 ... n.
Extended SpectrumEnvelope(const SeriesSetup& setup, int k);
// The x where the envelope passes order k: the middle of the bar of the kind the function has
// (the sine's, or the cosine's for an even function).
int EnvelopeColumn(const SeriesSetup& setup, int k);

}  // namespace fourier
