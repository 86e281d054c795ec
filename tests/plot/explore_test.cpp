// The exploring of the orders in process: what each key does, the pictures and their readouts,
// and the loop driven by keys from a string.
#include "plot/explore.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "console_fakes.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/messages.hpp"
#include "plot/plot.hpp"
#include "series_fixture.hpp"
#include "text_picture.hpp"

namespace fourier {
namespace {

using testing::FakeClock;
using testing::RecordingOutput;
using testing::StringKeys;

using Pixels = std::vector<std::uint8_t>;

// The rows of the readout, and of the message of the pictures one by one, in the 8x8 font.
constexpr int kReadoutTop = 10;
constexpr int kBelowReadout = kReadoutTop + 8;

// Keeps every finished picture with its name, and the orders said to be shown.
class Recorder : public PictureObserver {
 public:
  void PictureFinished(const Screen& screen, std::string_view name) override {
    names.emplace_back(name);
    pictures.emplace_back(screen.pixels().begin(), screen.pixels().end());
  }
  void OrderShown(int order, int highest, OrderView view) override {
    shown.push_back({order, highest, view});
  }
  struct Shown {
    int order, highest;
    OrderView view;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  std::vector<std::string> names;
  std::vector<Pixels> pictures;
  std::vector<Shown> shown;
};

// A console on strings and the graphics, with the series for l and n.
struct Rig {
  explicit Rig(Extended l, std::int16_t n, const std::string& keys_typed = "")
      : keys(keys_typed), console(keys, text, clock), graphics(console) {
    graphics.AddObserver(recorder);
    setup = testing::FilledSetup(l, n);
  }
  SeriesSetup setup;
  StringKeys keys;
  RecordingOutput text;
  FakeClock clock;
  Console console;
  Graphics graphics;
  Recorder recorder;
};

TEST(ExploreActionOf, TheKeysOfTheExploring) {
  struct Case {
    Key key;
    ExploreAction action;
  };
  const Case cases[] = {
      {Key::NoCode(scancode::kLeft), ExploreAction::kDown},
      {Key::Char('-'), ExploreAction::kDown},
      {Key::NoCode(scancode::kRight), ExploreAction::kUp},
      {Key::Char('+'), ExploreAction::kUp},
      {Key::NoCode(scancode::kHome), ExploreAction::kFirst},
      {Key::NoCode(scancode::kEnd), ExploreAction::kLast},
      {Key::Char('s'), ExploreAction::kSwitchView},
      {Key::Char('p'), ExploreAction::kPlayOrder},
      {Key::Char('f'), ExploreAction::kPlayFunction},
      {Key::Char('h'), ExploreAction::kToggleHarmonic},
      {Key::Char('g'), ExploreAction::kToggleGibbsLine},
      {Key::Char('z'), ExploreAction::kToggleZoom},
      {Key::Char('Z'), ExploreAction::kNothing},
      {Key::Char('H'), ExploreAction::kNothing},
      {Key::Char('G'), ExploreAction::kNothing},
      {Key::Char(keycode::kEsc), ExploreAction::kEnd},
      {Key::Char('q'), ExploreAction::kEnd},
      {Key::Char(keycode::kEnter), ExploreAction::kEnd},
      {Key::End(), ExploreAction::kEnd},
      {Key::NoCode(), ExploreAction::kNothing},  // Up, Insert, F5 ...
      {Key::Char('Q'), ExploreAction::kNothing},
      {Key::Char('S'), ExploreAction::kNothing},
      {Key::Char('P'), ExploreAction::kNothing},
      {Key::Char('F'), ExploreAction::kNothing},
      {Key::Char('='), ExploreAction::kNothing},
      {Key::Char('1'), ExploreAction::kNothing},
      {Key::Char(' '), ExploreAction::kNothing},
      {Key::Char(0x4B), ExploreAction::kNothing},             // the character of Left's scan code
      {Key::Char(keycode::kCtrlC), ExploreAction::kNothing},  // the console's own to act on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExploreActionOf(c.key), c.action)
        << static_cast<int>(c.key.kind) << " " << int{c.key.code} << " " << int{c.key.scan};
  }
}

TEST(Explorer, StepsWithinTheOrdersAndSaysWhetherAnythingChanged) {
  const SeriesSetup setup = testing::FilledSetup(1, 3);
  Explorer explorer(setup, Framing::kFixed);
  EXPECT_EQ(explorer.order(), 3);
  EXPECT_FALSE(explorer.Apply(ExploreAction::kUp)) << "n is the highest";
  EXPECT_FALSE(explorer.Apply(ExploreAction::kLast));
  EXPECT_TRUE(explorer.Apply(ExploreAction::kDown));
  EXPECT_EQ(explorer.order(), 2);
  EXPECT_TRUE(explorer.Apply(ExploreAction::kFirst));
  EXPECT_EQ(explorer.order(), 0);
  EXPECT_FALSE(explorer.Apply(ExploreAction::kDown)) << "0 is the lowest";
  EXPECT_FALSE(explorer.Apply(ExploreAction::kNothing));
  EXPECT_FALSE(explorer.Apply(ExploreAction::kEnd));
  EXPECT_TRUE(explorer.Apply(ExploreAction::kSwitchView));
  EXPECT_EQ(explorer.view(), ExploreView::kSpectrum);
  EXPECT_EQ(explorer.order(), 0) << "the order stays when the view changes";
  EXPECT_TRUE(explorer.Apply(ExploreAction::kLast));
  EXPECT_EQ(explorer.order(), 3);
  EXPECT_TRUE(explorer.Apply(ExploreAction::kSwitchView));
  EXPECT_EQ(explorer.view(), ExploreView::kCurve);
  EXPECT_FALSE(explorer.GoTo(7));
  EXPECT_EQ(explorer.order(), 3);
  EXPECT_TRUE(explorer.GoTo(-2));
  EXPECT_EQ(explorer.order(), 0);
}

// The readout in Russian (no catalogue in use), with the values of the export for l = 1, n = 7
// (max_s_inside and rms_error: 1.18421155..., 0.22450344...; 1.18835623..., 0.25873666...;
// 1.27323552..., 0.43523758...; 8.7e-14 and 1 for the flat order 0); without grid points
// inside (0, l), or without any grid point, a dash.
TEST(Explorer, ReadoutStatesTheOrdersLargestValueAndError) {
  struct Case {
    Extended l;
    int order;
    const char* readout;
  };
  const Case cases[] = {
      {1, 7, "S_7: наибольшее 1.1842, ср. кв. ошибка 0.2245"},
      {1, 5, "S_5: наибольшее 1.1884, ср. кв. ошибка 0.2587"},
      {1, 1, "S_1: наибольшее 1.2732, ср. кв. ошибка 0.4352"},
      {1, 0, "S_0: наибольшее 0.0000, ср. кв. ошибка 1.0000"},
      {-1, 7, "S_7: наибольшее -, ср. кв. ошибка -"},
  };
  for (const Case& c : cases) {
    const SeriesSetup setup = testing::FilledSetup(c.l, 7);
    Explorer explorer(setup, Framing::kFixed);
    explorer.GoTo(c.order);
    EXPECT_EQ(explorer.Readout(), c.readout) << c.readout;
  }
}

// Each order's picture, for either framing, is the picture of mode 2 drawn by the plain
// evaluation (each segment's ends afresh) with the readout in yellow in place of its message.
TEST(Explorer, ThePictureOfAnOrderIsModeTwosWithTheReadout) {
  for (const Framing framing : {Framing::kFixed, Framing::kFitted}) {
    Rig rig(1.3L, 7);
    Explorer explorer(rig.setup, framing);
    for (int k = 0; k <= 7; ++k) {
      explorer.GoTo(k);
      explorer.Show(rig.graphics);
      const Pixels shown = rig.recorder.pictures.back();
      EXPECT_EQ(rig.recorder.names.back(), "explore-" + std::to_string(k));

      // The same picture drawn the plain way, the readout where mode 2's message stands.
      DrawScene(rig.setup, rig.graphics, Evaluation::kDirect, framing);
      rig.graphics.SetColor(kYellow);
      DrawApproximation(rig.setup, rig.graphics, static_cast<std::int16_t>(k), framing);
      const Pixels plain(rig.graphics.screen().pixels().begin(),
                         rig.graphics.screen().pixels().end());
      const Screen readout = testing::TextAlone(10, kReadoutTop, explorer.Readout(), kYellow);
      int ink = 0;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
          const bool text = y < kBelowReadout && readout.Pixel(x, y) == kYellow;
          ink += text;
          ASSERT_EQ(shown[i], text ? std::uint8_t{kYellow} : plain[i])
              << "order " << k << " at " << x << "," << y
              << (framing == Framing::kFitted ? " fitted" : "");
        }
      }
      EXPECT_GT(ink, 200) << "the readout is there";
    }
  }
}

// The harmonic view: order k's own term a_k cos(k pi x / l) + b_k sin(k pi x / l) through the grid
// points in its colour over the picture of S_k, which is otherwise unchanged; 'h' again hides it.
TEST(Explorer, TheHarmonicViewAddsTheOrdersOwnTermToItsPicture) {
  Rig rig(1, 7);
  Explorer explorer(rig.setup, Framing::kFixed);
  explorer.GoTo(3);
  explorer.Show(rig.graphics);
  const Pixels plain = rig.recorder.pictures.back();
  ASSERT_TRUE(explorer.Apply(ExploreAction::kToggleHarmonic));
  EXPECT_TRUE(explorer.harmonic_shown());
  explorer.Show(rig.graphics);
  const Pixels harmonic = rig.recorder.pictures.back();
  EXPECT_EQ(rig.recorder.names.back(), "explore-3");

  // The term drawn alone on an empty screen, from its coefficients, mapped as every curve is.
  rig.graphics.InitGraph(kEgaDriver, kEgaHighMode);
  rig.graphics.SetColor(kHarmonicColour);
  const auto term = [&](Real x) {
    const long double angle = 3 * 3.1416L * static_cast<long double>(x.value());
    const long double a = static_cast<long double>(rig.setup.a[3].value());
    const long double b = static_cast<long double>(rig.setup.b[3].value());
    return Real::Store(Extended{a * std::cos(angle) + b * std::sin(angle)});
  };
  for (std::int32_t i = 1; i <= rig.setup.m; ++i) {
    const Real left = Real::Store(GridPoint(rig.setup, i - 1));
    const Real right = Real::Store(GridPoint(rig.setup, i));
    DrawSegment(rig.graphics, kFixedMapping, left, term(left), right, term(right));
  }
  const Pixels alone(rig.graphics.screen().pixels().begin(), rig.graphics.screen().pixels().end());
  int term_pixels = 0;
  for (int y = kBelowReadout; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      const bool on_term = alone[i] == kHarmonicColour;
      term_pixels += on_term;
      ASSERT_EQ(harmonic[i], on_term ? std::uint8_t{kHarmonicColour} : plain[i]) << x << "," << y;
    }
  }
  EXPECT_GT(term_pixels, 180);
  // b_3 is about 4/(3 pi): the term's crest at x = 1/6 is 34 pixels above the axis.
  // (the y-axis at column 300, 90 pixels per unit across)
  EXPECT_EQ(harmonic[static_cast<std::size_t>(166) * kScreenWidth + 315], kHarmonicColour);

  explorer.Apply(ExploreAction::kToggleHarmonic);
  explorer.Show(rig.graphics);
  EXPECT_EQ(rig.recorder.pictures.back(), plain) << "hidden again";
}

// The Gibbs line: 1 + 0.0895 times the jump beside the largest jump, dashed across the curve's
// view; none for the functions without a jump.
TEST(Explorer, TheGibbsLineStandsAtTheOvershootsLimit) {
  for (const TargetFunction& function : TargetFunctions()) {
    const SeriesSetup setup = testing::FilledSetup(1, 7, function);
    const std::optional<Extended> level = GibbsLevel(setup);
    EXPECT_EQ(level.has_value(), !function.jumps.empty()) << function.name;
    if (level) {
      EXPECT_NEAR(static_cast<double>(*level), 1.179, 1e-5) << function.name;
    }
  }
  Rig rig(1, 7);
  Explorer explorer(rig.setup, Framing::kFixed);
  explorer.Show(rig.graphics);
  const Pixels plain = rig.recorder.pictures.back();
  ASSERT_TRUE(explorer.Apply(ExploreAction::kToggleGibbsLine));
  explorer.Show(rig.graphics);
  const Pixels gibbs = rig.recorder.pictures.back();
  const int row = 200 - 94;  // 80 pixels per unit: 1.179 is 94.3 above the axis
  int dashes = 0, elsewhere = 0;
  for (int y = kBelowReadout; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      if (gibbs[i] == plain[i]) continue;
      (y == row && gibbs[i] == kGibbsLineColour ? dashes : elsewhere) += 1;
    }
  }
  EXPECT_EQ(elsewhere, 0);
  EXPECT_GT(dashes, kScreenWidth / 3);
  EXPECT_LT(dashes, kScreenWidth * 2 / 3) << "dashed, not solid";

  Rig triangle(1, 7);
  triangle.setup = testing::FilledSetup(1, 7, *FindTargetFunction("triangle"));
  Explorer without_jump(triangle.setup, Framing::kFixed);
  without_jump.Show(triangle.graphics);
  const Pixels before = triangle.recorder.pictures.back();
  without_jump.Apply(ExploreAction::kToggleGibbsLine);
  without_jump.Show(triangle.graphics);
  EXPECT_EQ(triangle.recorder.pictures.back(), before) << "no line without a jump";
}

// The magnified view: l/4 on each side of the jump nearest 0 in [0, l] across the screen.
TEST(Explorer, TheZoomIsCentredOnTheJump) {
  const struct {
    const char* function;
    Extended l, centre;
  } cases[] = {{"step", 1, 0},     {"pulse", 2, 1}, {"sawtooth", 1.5L, 1.5L}, {"triangle", 1, 0},
               {"parabola", 1, 0}, {"step", -1, 0}, {"sawtooth", -1, -1}};
  for (const auto& c : cases) {
    const SeriesSetup setup = testing::FilledSetup(c.l, 1, *FindTargetFunction(c.function));
    EXPECT_EQ(ZoomCentre(setup), c.centre) << c.function << " " << static_cast<double>(c.l);
    const Mapping mapping = ZoomMapping(setup);
    const Extended quarter = (c.l < 0 ? -c.l : c.l) / 4;
    EXPECT_EQ(mapping.Column(Real::Store(c.centre)), 320) << c.function;
    EXPECT_EQ(mapping.Column(Real::Store(c.centre - quarter)), 0) << c.function;
    EXPECT_EQ(mapping.Column(Real::Store(c.centre + quarter)), 640) << c.function;
    EXPECT_EQ(mapping.Row(Real::Store(1.5L)), 0) << c.function;
  }
}

// As k grows the overshoot's peak moves towards the jump while its height stays: the highest
// yellow pixel right of the jump, for l = 1 at n = 15 and n = 49.
TEST(Explorer, TheZoomShowsThePeakMovingTowardsTheJumpAtTheSameHeight) {
  struct Peak {
    int column = -1, row = kScreenHeight;
  };
  const auto peak_of = [](std::int16_t n) {
    Rig rig(1, n);
    Explorer explorer(rig.setup, Framing::kFixed);
    EXPECT_TRUE(explorer.Apply(ExploreAction::kToggleZoom));
    explorer.Show(rig.graphics);
    EXPECT_EQ(rig.recorder.names.back(), "explore-" + std::to_string(n));
    const Pixels& p = rig.recorder.pictures.back();
    Peak peak;
    for (int y = kBelowReadout; y < kScreenHeight && peak.column < 0; ++y) {
      for (int x = 321; x < kScreenWidth; ++x) {
        if (p[static_cast<std::size_t>(y) * kScreenWidth + x] != kYellow) continue;
        peak = {x, y};
        break;
      }
    }
    // The fitted grid's red lines are there, and the function's white.
    int red = 0;
    for (const std::uint8_t pixel : p) red += pixel == kRed;
    EXPECT_GT(red, 1000);
    return peak;
  };
  const Peak low = peak_of(15), high = peak_of(49);
  ASSERT_GT(low.column, 320);
  ASSERT_GT(high.column, 320);
  EXPECT_LT(high.column, low.column) << "nearer the jump";
  EXPECT_LE(std::abs(high.row - low.row), 2) << "the same height";
  // 1.179 by the fitted scale (350 / 3 pixels per unit): about 137 above the middle row 175.
  EXPECT_NEAR(low.row, 175 - 1.179 * 350 / 3, 3);
}

// The loop: the keys from a string, each change of order or view a new picture, named by its
// view and order and told to the observers as explored; the end of input ends it.
TEST(ExploreOrders, EachKeyThatChangesSomethingShowsAPicture) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> pictures;
  };
  const Case cases[] = {
      {"down, down, up, q", "--+q", {"explore-7", "explore-6", "explore-5", "explore-6"}},
      {"left, home, right, end, right, Esc",
       "\x1b[D\x1b[H\x1b[C\x1b[F\x1b[C\x1b",
       {"explore-7", "explore-6", "explore-0", "explore-1", "explore-7"}},
      {"application-mode arrows, then Enter and what follows it",
       "\x1bOD\x1bOD\r--",
       {"explore-7", "explore-6", "explore-5"}},
      {"keys that do nothing", "x1\x1b[A\x1b[5~ QS=\x1b[2~", {"explore-7"}},
      {"the end of input", "-", {"explore-7", "explore-6"}},
      {"the spectrum and back",
       "s-s\x1b[H",
       {"explore-7", "spectrum-7", "spectrum-6", "explore-6", "explore-0"}},
  };
  for (const Case& c : cases) {
    Rig rig(1.3L, 7, c.keys);
    ExploreOrders(rig.setup, rig.graphics, rig.console);
    EXPECT_EQ(rig.recorder.names, c.pictures) << c.name;
    ASSERT_EQ(rig.recorder.shown.size(), c.pictures.size()) << c.name;
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
      const std::string& name = c.pictures[i];
      const int order = std::stoi(name.substr(name.find('-') + 1));
      EXPECT_EQ(rig.recorder.shown[i], (Recorder::Shown{order, 7, OrderView::kExplored}))
          << c.name << " " << name;
    }
    EXPECT_TRUE(rig.text.written.empty()) << "no echo on the text screen";
  }
}

TEST(ExploreOrders, CtrlBreakEndsTheProgramWithItsMarkOnThePicture) {
  Rig rig(1.3L, 7, "-\x03+");
  int code = -1;
  try {
    ExploreOrders(rig.setup, rig.graphics, rig.console);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, kExitCtrlBreak);
  EXPECT_EQ(rig.recorder.names, (std::vector<std::string>{"explore-7", "explore-6"}));
  for (const int cell : {0, 1}) {  // "^C" in the first two 8x14 cells, in light grey
    int grey = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = cell * 8; x < cell * 8 + 8; ++x) {
        grey += rig.graphics.screen().Pixel(x, y) == kLightGray;
      }
    }
    EXPECT_GT(grey, 0) << cell;
  }
}

// Records what the exploring asks of its player, one word a call.
class RecordingPlayer : public SoundPlayer {
 public:
  void Play(std::span<const std::int16_t> samples, int sample_rate) noexcept override {
    calls.push_back("play");
    played.emplace_back(samples.begin(), samples.end());
    rates.push_back(sample_rate);
  }
  void Stop() noexcept override { calls.push_back("stop"); }
  void Finish() noexcept override { calls.push_back("finish"); }

  std::vector<std::string> calls;
  std::vector<std::vector<std::int16_t>> played;
  std::vector<int> rates;
};

// p plays the order shown and f the step function, at the tone asked for; every key stops what
// plays before it acts, and the end of input lets it play out. The sounds change no picture.
TEST(ExploreOrders, PAndFPlayTheirSoundsAndEveryKeyStopsOne) {
  Rig rig(1, 7, "-p-fx");
  RecordingPlayer player;
  ExploreOrders(rig.setup, rig.graphics, rig.console, Framing::kFixed, {&player, 440});
  EXPECT_EQ(rig.recorder.names, (std::vector<std::string>{"explore-7", "explore-6", "explore-5"}));
  EXPECT_EQ(player.calls, (std::vector<std::string>{"stop", "stop", "play", "stop", "stop", "play",
                                                    "stop", "finish"}));
  ASSERT_EQ(player.played.size(), 2u);
  EXPECT_EQ(player.played[0], OrderSound(rig.setup, 6, 440));
  EXPECT_EQ(player.played[1], FunctionSound(rig.setup, 440));
  EXPECT_EQ(player.rates, (std::vector<int>{kSampleRate, kSampleRate}));
}

TEST(ExploreOrders, NoSoundWithoutAKeyAndNoneWithoutAPlayer) {
  Rig rig(1, 3, "--+q");
  RecordingPlayer player;
  ExploreOrders(rig.setup, rig.graphics, rig.console, Framing::kFixed, {&player, 220});
  EXPECT_TRUE(player.played.empty());
  Rig silent(1, 3, "p-fq");
  ExploreOrders(silent.setup, silent.graphics, silent.console);  // p and f do nothing else
  EXPECT_EQ(silent.recorder.names, (std::vector<std::string>{"explore-3", "explore-2"}));
}

TEST(ExploreOrders, NothingToExploreWithoutOrders) {
  Rig rig(1, -3, "-");
  ExploreOrders(rig.setup, rig.graphics, rig.console);
  EXPECT_TRUE(rig.recorder.names.empty());
  EXPECT_EQ(rig.console.ReadAnyKey(), Key::Char('-')) << "no key was read";
}

}  // namespace
}  // namespace fourier
