// Round steps, grid lines and labels of the fitted pictures.
#include "plot/fitted_grid.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace fourier {
namespace {

constexpr int kGlyphSize = 8;       // the 8x8 font
constexpr int kLabelGap = 12;       // pixels at least between neighbouring labels
constexpr int kLowestLineGap = 24;  // pixels at least between neighbouring lines
constexpr int kLabelOffset = 5;     // from the axis, as the unit labels of the fixed pictures
constexpr int kLabelNearLine = 2;   // from the line the label belongs to
constexpr std::array<int, 3> kRoundDigits = {1, 2, 5};

// 10^exponent in extended precision: exact up to 10^27 and one correctly rounded division below
// 1, so the same bits on every processor (a library's powl differs between formats).
Extended PowerOfTen(int exponent) {
  Extended power = 1;
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) power *= 10;
  return exponent < 0 ? 1 / power : power;
}

// The round steps 1, 2, 5, 10, 20, ... times a power of ten, from the first at or above `lowest`.
class RoundSteps {
 public:
  explicit RoundSteps(Extended lowest)
      : exponent_(static_cast<int>(std::floor(std::log10(static_cast<long double>(lowest))))) {
    while (Value() < lowest) Next();
  }
  Extended Value() const { return kRoundDigits[digit_] * PowerOfTen(exponent_); }
  void Next() {
    if (++digit_ == kRoundDigits.size()) {
      digit_ = 0;
      ++exponent_;
    }
  }

 private:
  int exponent_;
  std::size_t digit_ = 0;
};

// The lines at the multiples of `step` whose pixel (by `to_pixel`) lies in [0, size).
template <typename ToPixel>
std::vector<GridLine> LinesAt(Extended step, Extended reach, int size, ToPixel to_pixel) {
  std::vector<GridLine> lines;
  const auto last = static_cast<std::int64_t>(std::floor(static_cast<long double>(reach / step)));
  for (std::int64_t j = -last; j <= last; ++j) {
    const Extended value = static_cast<Extended>(j) * step;
    const std::int64_t pixel = to_pixel(Real::Store(value));
    if (pixel >= 0 && pixel < size) lines.push_back({pixel, GridLabel(value)});
  }
  return lines;
}

std::size_t WidestLabel(const std::vector<GridLine>& lines) {
  std::size_t widest = 0;
  for (const GridLine& line : lines) widest = std::max(widest, line.label.size());
  return widest;
}

// The lines of the smallest round step that gives each line `room(lines)` pixels.
template <typename ToPixel, typename Room>
std::vector<GridLine> RoundGrid(Extended pixels_per_unit, int size, ToPixel to_pixel, Room room) {
  const Extended reach = size / pixels_per_unit;  // beyond the screen on either side
  for (RoundSteps step(kLowestLineGap / pixels_per_unit);; step.Next()) {
    std::vector<GridLine> lines = LinesAt(step.Value(), reach, size, to_pixel);
    if (step.Value() * pixels_per_unit >= room(lines)) return lines;
  }
}

void DrawLabel(Graphics& graphics, std::int64_t x, std::int64_t y, const std::string& label) {
  graphics.OutTextXY(static_cast<int>(x), static_cast<int>(y), label);
}

}  // namespace

Extended RoundStepAtLeast(Extended lowest) {
  return RoundSteps(lowest).Value();
}

std::string GridLabel(Extended value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6Lg", static_cast<long double>(value));
  return text;
}

std::vector<GridLine> VerticalGridLines(const Mapping& mapping) {
  return RoundGrid(
      mapping.pixels_per_unit_x, kScreenWidth, [&](Real x) { return mapping.Column(x); },
      [](const std::vector<GridLine>& lines) {
        return static_cast<Extended>(WidestLabel(lines) * kGlyphSize + kLabelGap);
      });
}

std::vector<GridLine> HorizontalGridLines(const Mapping& mapping) {
  return RoundGrid(
      mapping.pixels_per_unit_y, kScreenHeight, [&](Real y) { return mapping.Row(y); },
      [](const std::vector<GridLine>&) { return static_cast<Extended>(3 * kGlyphSize); });
}

void DrawFittedGrid(Graphics& graphics, const Mapping& mapping) {
  const std::vector<GridLine> vertical = VerticalGridLines(mapping);
  const std::vector<GridLine> horizontal = HorizontalGridLines(mapping);
  graphics.SetColor(kRed);
  for (const GridLine& line : vertical) graphics.Line(line.pixel, 0, line.pixel, kScreenHeight - 1);
  for (const GridLine& line : horizontal)
    graphics.Line(0, line.pixel, kScreenWidth - 1, line.pixel);
  graphics.SetColor(kWhite);
  const std::int64_t axis_row = mapping.Row(Real{}), axis_column = mapping.Column(Real{});
  graphics.Line(0, axis_row, kScreenWidth - 1, axis_row);
  graphics.Line(axis_column, 0, axis_column, kScreenHeight - 1);
  for (const GridLine& line : vertical) {
    DrawLabel(graphics, line.pixel + kLabelNearLine, axis_row + kLabelOffset, line.label);
  }
  for (const GridLine& line : horizontal) {
    if (line.pixel == axis_row) continue;  // the origin has its label on the x-axis
    DrawLabel(graphics, axis_column + kLabelOffset, line.pixel + kLabelNearLine, line.label);
  }
}

}  // namespace fourier
