// The display modes.
#include "plot/modes.hpp"

#include <string>

#include <optional>

#include "platform/text_console/cp866.hpp"
#include "plot/curves.hpp"
#include "plot/scene.hpp"

namespace fourier {
namespace {

constexpr Cp866Text kNextPicture = "Для рисования следующего графика нажимайте Enter. ";
constexpr int kPauseMsPerOrder = 10;

// The partial sums of orders from ... to, in the current colour.
void DrawApproximations(const SeriesSetup& setup, Graphics& graphics, const CurveTable* table,
                        std::int16_t from, std::int16_t to) {
  if (table == nullptr) {
    for (std::int16_t k = from; k <= to; ++k) DrawApproximation(setup, graphics, k);
  } else if (from <= to) {
    graphics.FillMask(table->Polylines(from, to));
  }
}

// All the orders' curves at once, for the fast evaluation.
std::optional<CurveTable> Curves(const SeriesSetup& setup, Evaluation evaluation) {
  if (evaluation == Evaluation::kDirect || setup.n < 0) return std::nullopt;
  return CurveTable(setup, OnScreenSteps(setup), setup.n);
}

const CurveTable* Table(const std::optional<CurveTable>& curves) {
  return curves ? &*curves : nullptr;
}

}  // namespace

void DrawAllAtOnce(const SeriesSetup& setup, Graphics& graphics, Evaluation evaluation) {
  DrawScene(setup, graphics, evaluation);
  graphics.SetColor(kYellow);
  const std::optional<CurveTable> curves = Curves(setup, evaluation);
  DrawApproximations(setup, graphics, Table(curves), 0, setup.n);
  graphics.PictureFinished("all");
}

void DrawOneByOne(const SeriesSetup& setup, Graphics& graphics, Console& console,
                  Evaluation evaluation) {
  const std::optional<CurveTable> curves = Curves(setup, evaluation);
  for (std::int16_t k = 0; k <= setup.n; ++k) {
    DrawScene(setup, graphics, evaluation);
    graphics.SetColor(kYellow);
    DrawApproximations(setup, graphics, Table(curves), k, k);
    graphics.OutTextXY(10, 10, kNextPicture);
    graphics.PictureFinished(std::to_string(k));
    console.ReadLine();  // waits for Enter; what was typed is dropped
    console.Pause(kPauseMsPerOrder * k);
  }
}

}  // namespace fourier
