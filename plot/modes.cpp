// Mode 1 (every partial sum in one picture) and mode 2 (one picture per order, Enter between).
#include "plot/modes.hpp"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_console/messages.hpp"
#include "plot/curves.hpp"
#include "plot/scene.hpp"

namespace fourier {
namespace {

constexpr std::string_view kNextPicture = "Для рисования следующего графика нажимайте Enter. ";
constexpr int kPauseMsPerOrder = 10;

// The partial sums of orders from ... to, in the current colour.
void DrawApproximations(const SeriesSetup& setup, Graphics& graphics, Framing framing,
                        const ColumnPolylines* curves, std::int16_t from, std::int16_t to) {
  if (curves == nullptr) {
    for (std::int16_t k = from; k <= to; ++k) DrawApproximation(setup, graphics, k, framing);
  } else if (from <= to) {
    curves->Draw(from, to, graphics);
  }
}

// All the orders' curves at once, for the fast evaluation.
std::optional<ColumnPolylines> Curves(const SeriesSetup& setup, Evaluation evaluation,
                                      Framing framing) {
  if (evaluation == Evaluation::kDirect || setup.n < 0) return std::nullopt;
  const Mapping mapping = PictureMapping(setup, framing);
  return PartialSumPolylines(setup, OnScreenSteps(setup, mapping), setup.n, mapping);
}

const ColumnPolylines* Table(const std::optional<ColumnPolylines>& curves) {
  return curves ? &*curves : nullptr;
}

// Where the legend of the chosen orders starts (where mode 2's message stands), and the space
// between its entries.
constexpr int kLegendX = 10;
constexpr int kLegendY = 10;
constexpr int kLegendGap = 8;

// The chosen orders, each in its colour, the higher drawn later; then their legend.
void DrawChosenOrders(const SeriesSetup& setup, Graphics& graphics, Framing framing,
                      const ColumnPolylines* curves, std::span<const int> chosen_orders) {
  for (std::size_t i = 0; i < chosen_orders.size(); ++i) {
    const auto k = static_cast<std::int16_t>(chosen_orders[i]);
    graphics.SetColor(kChosenOrderColours[i % std::size(kChosenOrderColours)]);
    DrawApproximations(setup, graphics, framing, curves, k, k);
  }
  int x = kLegendX;
  for (std::size_t i = 0; i < chosen_orders.size(); ++i) {
    const std::string entry = "S_" + std::to_string(chosen_orders[i]);
    graphics.SetColor(kChosenOrderColours[i % std::size(kChosenOrderColours)]);
    graphics.OutTextXY(x, kLegendY, entry);
    x += 8 * static_cast<int>(entry.size()) + kLegendGap;
  }
}

// The orders mode 2 shows: the chosen ones, or 0 ... n.
std::vector<int> OrdersShown(const SeriesSetup& setup, std::span<const int> chosen_orders) {
  if (!chosen_orders.empty()) return {chosen_orders.begin(), chosen_orders.end()};
  std::vector<int> all;
  for (int k = 0; k <= setup.n; ++k) all.push_back(k);
  return all;
}

}  // namespace

void DrawAllAtOnce(const SeriesSetup& setup, Graphics& graphics, Evaluation evaluation,
                   Framing framing, std::span<const int> chosen_orders) {
  DrawScene(setup, graphics, evaluation, framing);
  graphics.SetColor(kYellow);
  const std::optional<ColumnPolylines> curves = Curves(setup, evaluation, framing);
  if (chosen_orders.empty()) {
    DrawApproximations(setup, graphics, framing, Table(curves), 0, setup.n);
  } else {
    DrawChosenOrders(setup, graphics, framing, Table(curves), chosen_orders);
  }
  graphics.PictureFinished("all");
}

void DrawOneByOne(const SeriesSetup& setup, Graphics& graphics, Console& console,
                  Evaluation evaluation, Framing framing, std::span<const int> chosen_orders) {
  const std::optional<ColumnPolylines> curves = Curves(setup, evaluation, framing);
  bool input_ended = false;
  for (const int order : OrdersShown(setup, chosen_orders)) {
    const auto k = static_cast<std::int16_t>(order);
    DrawScene(setup, graphics, evaluation, framing);
    graphics.SetColor(kYellow);
    DrawApproximations(setup, graphics, framing, Table(curves), k, k);
    graphics.OutTextXY(10, 10, Translated(kNextPicture));
    graphics.OrderShown(k, setup.n);
    graphics.PictureFinished(std::to_string(k));
    // Waits for Enter; what was typed is dropped. Once the input has ended, nobody is at the keys
    // to see the pictures go by: the waits end as Enter would, and the pauses go too.
    input_ended = input_ended || !console.ReadLine();
    console.Pause(input_ended ? 0 : kPauseMsPerOrder * k);
  }
}

}  // namespace fourier
