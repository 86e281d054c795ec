// The display modes.
#include "plot/modes.hpp"

#include <string>

#include "platform/cp866.hpp"
#include "plot/scene.hpp"

namespace fourier {
namespace {

constexpr Cp866Text kNextPicture = "Для рисования следующего графика нажимайте Enter. ";
constexpr int kPauseMsPerOrder = 10;

}  // namespace

void DrawAllAtOnce(const SeriesSetup& setup, Graphics& graphics) {
  DrawScene(setup, graphics);
  graphics.SetColor(kYellow);
  for (std::int16_t k = 0; k <= setup.n; ++k) DrawApproximation(setup, graphics, k);
  graphics.PictureFinished("all");
}

void DrawOneByOne(const SeriesSetup& setup, Graphics& graphics, Console& console) {
  for (std::int16_t k = 0; k <= setup.n; ++k) {
    DrawScene(setup, graphics);
    graphics.SetColor(kYellow);
    DrawApproximation(setup, graphics, k);
    graphics.OutTextXY(10, 10, kNextPicture);
    graphics.PictureFinished(std::to_string(k));
    console.ReadLine();  // waits for Enter; what was typed is dropped
    console.Pause(kPauseMsPerOrder * k);
  }
}

}  // namespace fourier
