// A console on strings with the graphics and the series for l and n, and the pixels it drew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "console_fakes.hpp"
#include "platform/graphics/graphics.hpp"
#include "series_fixture.hpp"

namespace fourier::testing {

using Pixels = std::vector<std::uint8_t>;

// Keeps a copy of every finished picture and of the screen after each echo.
class Recorder : public PictureObserver {
 public:
  bool Start() override { return !refuse; }
  void PictureFinished(const Screen& screen, std::string_view name) override {
    names.emplace_back(name);
    pictures.emplace_back(screen.pixels().begin(), screen.pixels().end());
  }
  void Changed(const Screen& screen) override {
    echoes.emplace_back(screen.pixels().begin(), screen.pixels().end());
  }
  bool refuse = false;
  std::vector<std::string> names;
  std::vector<Pixels> pictures;
  std::vector<Pixels> echoes;
};

inline std::uint8_t At(const Pixels& pixels, int x, int y) {
  return pixels[y * kScreenWidth + x];
}

// A console on strings and the graphics, with the series for l and n.
struct Rig {
  explicit Rig(Extended l, std::int16_t n = 0, const std::string& keys_typed = "")
      : keys(keys_typed), console(keys, text, clock), graphics(console) {
    graphics.AddObserver(recorder);
    setup = FilledSetup(l, n);
  }
  Pixels Now() const {
    return {graphics.screen().pixels().begin(), graphics.screen().pixels().end()};
  }

  SeriesSetup setup;
  StringKeys keys;
  RecordingOutput text;
  FakeClock clock;
  Console console;
  Graphics graphics;
  Recorder recorder;
};

// Runs of `colour` along a row between two columns (inclusive).
inline bool RowIs(const Pixels& p, int y, int from, int to, std::uint8_t colour) {
  for (int x = from; x <= to; ++x) {
    if (At(p, x, y) != colour) return false;
  }
  return true;
}

}  // namespace fourier::testing
