// The direct evaluation against the fast one (the mode 1 picture and the coefficients), a step of
// the exploring of the orders, the whole program as started by a user, a NumPy peer and a plain
// C++ peer (doubles, OpenMP).
//
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/fourier_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/fast_series_steps.hpp"
#include "bench/floor_kernels.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/null_devices.hpp"
#include "plot/curves.hpp"
#include "plot/plot.hpp"

namespace fourier {
namespace {

SeriesSetup GridFor(double l, int n) {
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(l));
  setup.n = static_cast<std::int16_t>(n);
  return setup;
}

void FillFast(SeriesSetup& setup) {
  ParallelHarmonics harmonics(setup, setup.n);
  setup.a[0] = harmonics.ConstantTerm();
  for (std::int16_t k = 1; k <= setup.n; ++k) {
    const HarmonicPair pair = harmonics.Wait(k);
    setup.a[k] = pair.a;
    setup.b[k] = pair.b;
  }
}

void FillDirect(SeriesSetup& setup) {
  setup.a[0] = Coefficient(setup, kCosine, 0);
  for (std::int16_t k = 1; k <= setup.n; ++k) {
    setup.a[k] = Coefficient(setup, kCosine, k);
    setup.b[k] = Coefficient(setup, kSine, k);
  }
}

void Picture(benchmark::State& state, double l, int n, Evaluation evaluation) {
  SeriesSetup setup = GridFor(l, n);
  FillFast(setup);
  NoKeys keys;
  NoOutput text;
  NoClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  for (auto _ : state) {
    DrawAllAtOnce(setup, graphics, evaluation);
    benchmark::DoNotOptimize(graphics.screen().pixels().data());
  }
}

void Coefficients(benchmark::State& state, double l, int n, Evaluation evaluation) {
  for (auto _ : state) {
    SeriesSetup setup = GridFor(l, n);
    if (evaluation == Evaluation::kFast) {
      FillFast(setup);
    } else {
      FillDirect(setup);
    }
    benchmark::DoNotOptimize(setup.b[n]);
  }
}

// What a user waits for after typing n: the listing's coefficients, then the mode 1 picture.
void CoefficientsAndPicture(benchmark::State& state, double l, int n,
                            const TargetFunction& function = StepFunction()) {
  NoKeys keys;
  NoOutput text;
  NoClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  for (auto _ : state) {
    SeriesSetup setup = GridFor(l, n);
    setup.function = &function;
    FillFast(setup);
    DrawAllAtOnce(setup, graphics, Evaluation::kFast);
    benchmark::DoNotOptimize(graphics.screen().pixels().data());
  }
}

// One step of the exploring of the orders, from a key to the finished picture: the order one
// down or up (between n - 1 and n) and its picture, with the curves and the accuracy computed
// once when the exploring starts.
void ExploreStep(benchmark::State& state, double l, int n, bool spectrum) {
  SeriesSetup setup = GridFor(l, n);
  FillFast(setup);
  NoKeys keys;
  NoOutput text;
  NoClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  Explorer explorer(setup, Framing::kFixed);
  if (spectrum) explorer.Apply(ExploreAction::kSwitchView);
  for (auto _ : state) {
    explorer.Apply(explorer.order() == n ? ExploreAction::kDown : ExploreAction::kUp);
    explorer.Show(graphics);
    benchmark::DoNotOptimize(graphics.screen().pixels().data());
  }
}

// The start of the exploring: every order's curve per pixel column and its accuracy.
void ExploreStart(benchmark::State& state, double l, int n) {
  SeriesSetup setup = GridFor(l, n);
  FillFast(setup);
  for (auto _ : state) {
    Explorer explorer(setup, Framing::kFixed);
    benchmark::DoNotOptimize(explorer.accuracy(n).rms_error);
  }
}

// One sine-cosine pair by each candidate, over the angles of the pictures.
template <typename TrigT>
void SineCosinePair(benchmark::State& state) {
  Extended angle = 0;
  for (auto _ : state) {
    const SineCosine t = TrigT::Of(angle);
    benchmark::DoNotOptimize(t);
    angle += 0.0031416L;
    if (angle > 314) angle = 0;
  }
}
BENCHMARK_TEMPLATE(SineCosinePair, LibraryTrig);
#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
BENCHMARK_TEMPLATE(SineCosinePair, X87Trig);
#endif
BENCHMARK_TEMPLATE(SineCosinePair, DoubleTrig);
BENCHMARK_TEMPLATE(SineCosinePair, PortableTrig);

// A harmonic's two parts per grid point on one thread (l = 16.38, k = 37): the angles with their
// sines and cosines, and the terms added to both rounded sums, in blocks of 64 points as the
// harmonics' own threads take them.
constexpr std::int32_t kPartsBlock = 64;

void HarmonicTrigPerPoint(benchmark::State& state) {
  const SeriesSetup setup = GridFor(16.38, 100);
  std::vector<HarmonicSineCosine> trig(static_cast<std::size_t>(setup.m));
  for (auto _ : state) {
    for (std::int32_t start = 1; start <= setup.m; start += kPartsBlock) {
      const auto size = static_cast<std::size_t>(std::min(kPartsBlock, setup.m - start + 1));
      HarmonicTrig(setup, 37, start, std::span(trig).subspan(start - 1, size));
    }
    benchmark::DoNotOptimize(trig.data());
  }
  state.SetItemsProcessed(state.iterations() * setup.m);
}
BENCHMARK(HarmonicTrigPerPoint);

void HarmonicTermsPerPoint(benchmark::State& state) {
  const SeriesSetup setup = GridFor(16.38, 100);
  std::vector<HarmonicSineCosine> trig(static_cast<std::size_t>(setup.m));
  HarmonicTrig(setup, 37, 1, trig);
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  for (auto _ : state) {
    HarmonicPair pair;
    for (std::int32_t start = 1; start <= setup.m; start += kPartsBlock) {
      const auto size = static_cast<std::size_t>(std::min(kPartsBlock, setup.m - start + 1));
      AddHarmonicTerms(setup, plus_one, start, std::span(trig).subspan(start - 1, size), pair);
    }
    benchmark::DoNotOptimize(pair);
  }
  state.SetItemsProcessed(state.iterations() * setup.m);
}
BENCHMARK(HarmonicTermsPerPoint);

// Eight harmonics' coefficients on one thread (l = 16.38, k = 37 ... 44), a (point, harmonic)
// pair an item: one harmonic after another (Harmonics), and side by side with their sums in
// vector lanes (HarmonicsInLanes), the same bits.
void EightHarmonics(benchmark::State& state, bool in_lanes) {
  const SeriesSetup setup = GridFor(16.38, 100);
  std::array<HarmonicPair, kHarmonicsAtOnce> pairs;
  for (auto _ : state) {
    if (in_lanes) {
      HarmonicsInLanes(setup, 37, kHarmonicsAtOnce, pairs.data());
    } else {
      for (int i = 0; i < kHarmonicsAtOnce; ++i) {
        pairs[i] = Harmonics(setup, static_cast<std::int16_t>(37 + i));
      }
    }
    benchmark::DoNotOptimize(pairs.data());
  }
  state.SetItemsProcessed(state.iterations() * setup.m * kHarmonicsAtOnce);
}
BENCHMARK_CAPTURE(EightHarmonics, one_by_one, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EightHarmonics, in_lanes, true)->Unit(benchmark::kMicrosecond);

// The constant term on one thread: counted a binade at a time (ConstantTerm), and point by point
// as every step was added before (ConstantTermOneByOne), which the benchmark keeps to compare.
void ConstantTermOfGrid(benchmark::State& state, double l, bool one_by_one) {
  const SeriesSetup setup = GridFor(l, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(one_by_one ? ConstantTermOneByOne(setup) : ConstantTerm(setup));
  }
}
BENCHMARK_CAPTURE(ConstantTermOfGrid, binades_l1000, 1000.0, false);
BENCHMARK_CAPTURE(ConstantTermOfGrid, one_by_one_l1000, 1000.0, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConstantTermOfGrid, binades_l10000, 10000.0, false);

// The coefficients on a given number of threads (the machine's cores for 0): more cores must
// never make them slower, the constant term and a single harmonic (l = 10000, n = 1) included.
void CoefficientsOnThreads(benchmark::State& state, double l, int n) {
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    SeriesSetup setup = GridFor(l, n);
    ParallelHarmonics harmonics(setup, setup.n, threads == 0 ? WorkerCount() : threads);
    setup.a[0] = harmonics.ConstantTerm();
    for (std::int16_t k = 1; k <= setup.n; ++k) setup.b[k] = harmonics.Wait(k).b;
    benchmark::DoNotOptimize(setup.b[n]);
  }
}
BENCHMARK_CAPTURE(CoefficientsOnThreads, l10000_n1, 10000.0, 1)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The speed-up from one core to eight, groups of harmonics in lanes on each thread.
BENCHMARK_CAPTURE(CoefficientsOnThreads, l1000_n100, 1000.0, 100)
    ->Arg(1)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The partial-sum table per entry on one thread (l = 1, n = 100): every order's sum at every grid
// point, sixteen points at a time, and its pixel row, as the mode 1 picture makes them.
void PartialSumTablePerEntry(benchmark::State& state) {
  SeriesSetup setup = GridFor(1.0, 100);
  FillFast(setup);
  constexpr std::size_t kOrders = 101, kGroup = 16;
  std::vector<Real> xs;
  for (std::int32_t i = 0; i <= setup.m; ++i) xs.push_back(Real::Store(GridPoint(setup, i)));
  xs.resize(xs.size() / kGroup * kGroup);
  std::vector<Real> sums(kGroup * kOrders);
  std::vector<std::int64_t> rows(kGroup * kOrders);
  for (auto _ : state) {
    for (std::size_t p = 0; p < xs.size(); p += kGroup) {
      PartialSumsAt(setup, std::span(xs).subspan(p, kGroup), sums);
      for (std::size_t k = 0; k < sums.size(); ++k) rows[k] = kFixedMapping.Row(sums[k]);
      benchmark::DoNotOptimize(rows.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(xs.size() * kOrders));
}
BENCHMARK(PartialSumTablePerEntry);

// The floor of a (point, harmonic) pair: three kernels, each alone, kFloorPairs pairs an
// iteration (bench/floor_kernels.hpp): the angles of harmonics 37 ... 44 at 512 consecutive
// points of l = 16.38, their sines and cosines, and the steps of both sums of the eight harmonics.
constexpr std::size_t kFloorPoints = 512;
constexpr std::size_t kFloorPairs = kFloorPoints * floor::kHarmonicsAtOnce;

// The angle kernel's setup for harmonic k on l = 16.38's grid: the points counted in units of
// h's last place, K = (k pi) times that unit as a double and the rest.
floor::AngleSetup FloorAngleSetup(int k) {
  const SeriesSetup setup = GridFor(16.38, 100);
  const auto h = static_cast<double>(setup.h.value()), l = static_cast<double>(setup.l.value());
  const double unit = std::ldexp(1.0, std::ilogb(h) - 39);
  const long double k_pi = k * 3.14159265358979323846264338327950288L * unit;
  const auto k_high = static_cast<double>(k_pi);
  const auto step = static_cast<std::int64_t>(h / unit);
  return {k_high, static_cast<double>(k_pi - k_high),         l,
          1 / l,  step - static_cast<std::int64_t>(l / unit), step};
}

// Every floor kernel's inputs, laid out as the lanes take them: [point * 8 + harmonic].
struct FloorInputs {
  std::vector<double> angles, sines, cosines;
  std::vector<DoubleSineCosine> trig;
  double ratio = 0;

  FloorInputs() : angles(kFloorPairs), sines(kFloorPairs), cosines(kFloorPairs), trig(kFloorPairs) {
    std::vector<double> one(kFloorPoints);
    for (std::size_t lane = 0; lane < floor::kHarmonicsAtOnce; ++lane) {
      floor::Angles(FloorAngleSetup(37 + static_cast<int>(lane)), kFloorPoints, one.data());
      for (std::size_t p = 0; p < kFloorPoints; ++p) {
        angles[p * floor::kHarmonicsAtOnce + lane] = one[p];
      }
    }
    SineCosineOfMany(angles.data(), kFloorPairs, trig.data());
    for (std::size_t i = 0; i < kFloorPairs; ++i) {
      sines[i] = trig[i].sin;
      cosines[i] = trig[i].cos;
    }
    const SeriesSetup setup = GridFor(16.38, 100);
    ratio = static_cast<double>(setup.h.value()) / static_cast<double>(setup.l.value());
  }
};

void FloorAngle(benchmark::State& state) {
  std::vector<double> angles(kFloorPairs);
  const floor::AngleSetup setup = FloorAngleSetup(37);
  std::size_t doubted = 0;
  for (auto _ : state) {
    doubted += floor::Angles(setup, kFloorPairs, angles.data());
    benchmark::DoNotOptimize(angles.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFloorPairs));
  state.counters["in_doubt"] =
      static_cast<double>(doubted) / static_cast<double>(state.iterations() * kFloorPairs);
  state.SetLabel(floor::LaneName());
}
BENCHMARK(FloorAngle);

void FloorSineCosine(benchmark::State& state) {
  const FloorInputs inputs;
  std::vector<DoubleSineCosine> trig(kFloorPairs);
  for (auto _ : state) {
    SineCosineOfMany(inputs.angles.data(), kFloorPairs, trig.data());
    benchmark::DoNotOptimize(trig.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFloorPairs));
}
BENCHMARK(FloorSineCosine);

void FloorSteps(benchmark::State& state) {
  const FloorInputs inputs;
  std::array<double, floor::kHarmonicsAtOnce> sine_sums{}, cosine_sums{};
  std::size_t doubted = 0;
  for (auto _ : state) {
    sine_sums = {};
    cosine_sums = {};
    doubted += floor::Steps(inputs.sines.data(), inputs.cosines.data(), kFloorPoints, inputs.ratio,
                            sine_sums.data(), cosine_sums.data());
    benchmark::DoNotOptimize(sine_sums.data());
    benchmark::DoNotOptimize(cosine_sums.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFloorPairs));
  state.counters["in_doubt"] =
      static_cast<double>(doubted) / static_cast<double>(state.iterations() * 2 * kFloorPairs);
  state.SetLabel(floor::LaneName());
}
BENCHMARK(FloorSteps);

// POSIX leaves declaring it to the program; glibc declares it too, but only with _GNU_SOURCE
// (which g++ defines by itself).
// NOLINTNEXTLINE(readability-redundant-declaration)
extern "C" char** environ;

// A whole process as a user starts it: `program` spawned with `input` on its standard input, its
// output thrown away, waited for.
void Process(benchmark::State& state, const char* program, std::vector<std::string> arguments,
             const std::string& input) {
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    int in[2];
    if (pipe(in) != 0) state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the program");
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
      state.SkipWithError("write");
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
  }
}

// The program itself.
void WholeProcess(benchmark::State& state, std::vector<std::string> arguments,
                  const std::string& input) {
  Process(state, FOURIER_PROGRAM, std::move(arguments), input);
}

// The plain C++ peer (bench/cpp_peer.cpp) doing the same work, and /bin/true, the least a
// process costs.
void CppPeerProcess(benchmark::State& state, std::vector<std::string> arguments) {
  Process(state, FOURIER_CPP_PEER, std::move(arguments), "");
}
void EmptyProcess(benchmark::State& state) {
  Process(state, "/bin/true", {}, "");
}

// The arithmetic of one step of the coefficients' inner loop, s + ((f h) t) / l, and a
// multiplication and a comparison more, in the x87's long double and in the emulation (both are
// measured, whichever of them is Extended in this build).
template <typename T>
void ExtendedStep(benchmark::State& state) {
  const T f_times_h = T(-1) * T(0.0009999999999994458L), l = T(16.38L);
  T s = T(0), t = T(0.5L);
  for (auto _ : state) {
    s = s + ((f_times_h * t) / l);
    if (s < T(-1)) s = T(0);
    t = t * T(1.0000001L);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK_TEMPLATE(ExtendedStep, long double);
BENCHMARK_TEMPLATE(ExtendedStep, SoftExtended);

using Unit = benchmark::TimeUnit;
BENCHMARK_CAPTURE(WholeProcess, version, {"--version"}, "")
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK(EmptyProcess)->Unit(Unit::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, mode1_l1_n100, {"--display=none"}, "1\n100\n1")
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, mode1_l16_38_n100, {"--display=none"}, "16.38\n100\n1")
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, coefficients_l1000_n20, {"--display=none"}, "1000\n20\n")
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CppPeerProcess, mode1_l1_n100, {"picture", "1", "100"})
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CppPeerProcess, mode1_l16_38_n100, {"picture", "16.38", "100"})
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CppPeerProcess, coefficients_l1000_n20, {"coefficients", "1000", "20"})
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Picture, direct_l1_n100, 1.0, 100, Evaluation::kDirect)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Picture, fast_l1_n100, 1.0, 100, Evaluation::kFast)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Picture, direct_l16_38_n100, 16.38, 100, Evaluation::kDirect)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Picture, fast_l16_38_n100, 16.38, 100, Evaluation::kFast)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Coefficients, direct_l16_38_n100, 16.38, 100, Evaluation::kDirect)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Coefficients, fast_l16_38_n100, 16.38, 100, Evaluation::kFast)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Coefficients, direct_l1000_n100, 1000.0, 100, Evaluation::kDirect)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Coefficients, fast_l1000_n100, 1000.0, 100, Evaluation::kFast)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Coefficients, fast_l1000_n20, 1000.0, 20, Evaluation::kFast)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CoefficientsAndPicture, fast_l1_n100, 1.0, 100)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CoefficientsAndPicture, fast_l16_38_n100, 16.38, 100)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
// Each function's coefficients and mode 1 picture, and its whole process, at l = 16.38, n = 100,
// beside the step's: the step's terms go by its fast forms, the others' point by point.
const bool kFunctionBenchmarks = [] {
  for (const TargetFunction& function : TargetFunctions()) {
    const std::string name(function.name);
    benchmark::RegisterBenchmark(("CoefficientsAndPicture/" + name + "_l16_38_n100").c_str(),
                                 [&function](benchmark::State& state) {
                                   CoefficientsAndPicture(state, 16.38, 100, function);
                                 })
        ->Unit(Unit::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        ("WholeProcess/mode1_l16_38_n100_" + name).c_str(),
        [name](benchmark::State& state) {
          WholeProcess(state, {"--display=none", "--function=" + name}, "16.38\n100\n1");
        })
        ->Unit(Unit::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();
BENCHMARK_CAPTURE(ExploreStep, curve_l1_n100, 1.0, 100, false)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ExploreStep, spectrum_l1_n100, 1.0, 100, true)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ExploreStep, curve_l16_38_n100, 16.38, 100, false)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ExploreStart, l1_n100, 1.0, 100)->Unit(Unit::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ExploreStart, l16_38_n100, 16.38, 100)->Unit(Unit::kMillisecond)->UseRealTime();

// A peer's figures, by case name, from the one JSON object of medians in milliseconds that
// `command` prints; empty when it cannot run.
std::map<std::string, double> PeerMs(const std::string& command) {
  std::map<std::string, double> figures;
  std::unique_ptr<FILE, int (*)(FILE*)> peer(popen(command.c_str(), "r"), pclose);
  if (!peer) return figures;
  std::string json;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, peer.get()) != nullptr) json += buffer;
  // {"name": 12.3, ...}: flat enough to read without a JSON library.
  for (std::size_t at = json.find('"'); at != std::string::npos; at = json.find('"', at)) {
    const std::size_t end = json.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string name = json.substr(at + 1, end - at - 1);
    figures[name] = std::strtod(json.c_str() + json.find(':', end) + 1, nullptr);
    at = end + 1;
  }
  return figures;
}

// The NumPy peer (bench/numpy_peer.py, Debian's python3, which python3-numpy serves) and the plain
// C++ one, both timed in their own process after a first run (warm).
std::map<std::string, double> NumpyPeerMs() {
  return PeerMs("/usr/bin/python3 " FOURIER_NUMPY_PEER " 2>/dev/null");
}
std::map<std::string, double> CppPeerMs() {
  return PeerMs(FOURIER_CPP_PEER " --timed 5 2>/dev/null");
}

// Our benchmark that does the same work as each peer case.
const std::map<std::string, std::string> kPeerOf = {
    {"coefficients_l16_38_n100", "Coefficients/fast_l16_38_n100"},
    {"coefficients_and_picture_l1_n100", "CoefficientsAndPicture/fast_l1_n100"},
    {"coefficients_and_picture_l16_38_n100", "CoefficientsAndPicture/fast_l16_38_n100"},
    {"coefficients_l1000_n20", "Coefficients/fast_l1000_n20"},
};

// The whole processes set against each other: the plain C++ peer's, ours.
const std::pair<const char*, const char*> kProcessPairs[] = {
    {"CppPeerProcess/mode1_l1_n100", "WholeProcess/mode1_l1_n100"},
    {"CppPeerProcess/mode1_l16_38_n100", "WholeProcess/mode1_l16_38_n100"},
    {"CppPeerProcess/coefficients_l1000_n20", "WholeProcess/coefficients_l1000_n20"},
};

// The goals set against the floor: the program's whole process over the floor's time for the
// same (point, harmonic) pairs on the cores this benchmark may use.
struct FloorGoal {
  const char* process;  // the program's benchmark
  double l;
  int n;
  bool table;    // mode 1: the partial sums at the grid points on the screen too
  double limit;  // the goal: the quotient at most this
};
const FloorGoal kFloorGoals[] = {
    {"WholeProcess/mode1_l16_38_n100", 16.38, 100, true, 1.5},
    {"WholeProcess/coefficients_l1000_n20", 1000.0, 20, false, 1.5},
    {"WholeProcess/mode1_l1_n100", 1.0, 100, true, 2.5},
};

// The (point, harmonic) pairs of a run: m n for the coefficients, and n for each grid point on
// the screen for the mode 1 picture's partial sums.
double PairsOf(const FloorGoal& goal) {
  const SeriesSetup setup = GridFor(goal.l, goal.n);
  double pairs = static_cast<double>(setup.m) * goal.n;
  if (goal.table) {
    const StepRange steps = OnScreenSteps(setup);
    if (!steps.empty()) pairs += static_cast<double>(steps.last - steps.first + 1) * goal.n;
  }
  return pairs;
}

// The cores this process may run on (those taskset leaves it).
int CoresAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// Prints, after the usual table, how many times faster each fast run is than its direct one, than
// the NumPy peer and the plain C++ peer in the same work, and how the whole processes compare.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With repetitions, a benchmark's median stands for it (not its mean, deviation or the
  // coefficient of variation, which come after it); without, its run.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      const bool median = aggregate && run.aggregate_name == "median";
      if ((aggregate && !median) || (!median && medians_.count(name) != 0)) continue;
      seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (median) medians_.insert(name);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, time] : seconds_) {
      const std::size_t at = name.find("/direct_");
      if (at == std::string::npos) continue;
      std::string fast = name;
      fast.replace(at, 8, "/fast_");
      const auto found = seconds_.find(fast);
      if (found == seconds_.end()) continue;
      std::printf("%-40s fast is %.0f times faster than direct\n", fast.c_str(),
                  time / found->second);
    }
    // The peers run (each some seconds) only when a benchmark they are set against did.
    const bool peers = seconds_.count("WholeProcess/mode1_l16_38_n100") != 0 ||
                       std::any_of(kPeerOf.begin(), kPeerOf.end(), [&](const auto& entry) {
                         return seconds_.count(entry.second) != 0;
                       });
    const std::map<std::string, double> numpy =
        peers ? NumpyPeerMs() : std::map<std::string, double>{};
    PrintPeer("NumPy", numpy);
    if (peers) PrintPeer("C++ double", CppPeerMs());
    // Whole processes: the plain C++ peer's time over ours, --version's over /bin/true's.
    for (const auto& [peer, ours] : kProcessPairs) PrintQuotient(peer, ours, "C++ peer over ours");
    PrintQuotient("WholeProcess/version", "EmptyProcess", "--version over /bin/true");
    PrintFloorGoals();
    // What the peer's user waits for at l = 16.38 (NumPy's warm coefficients and every partial
    // sum) over what ours waits for (the whole process, start-up included).
    const auto warm = numpy.find("coefficients_and_picture_l16_38_n100");
    const auto whole = seconds_.find("WholeProcess/mode1_l16_38_n100");
    if (warm != numpy.end() && whole != seconds_.end()) {
      std::printf("%-40s NumPy warm %.1f ms over our whole process %.1f ms: %.2f\n",
                  "mode1_l16_38_n100", warm->second, whole->second * 1e3,
                  warm->second / (whole->second * 1e3));
    }
  }

 private:
  // The floor's kernels a pair, and each goal's quotient of the program over the floor.
  void PrintFloorGoals() const {
    const char* kernels[] = {"FloorAngle", "FloorSineCosine", "FloorSteps"};
    double floor_ns = 0;
    for (const char* kernel : kernels) {
      const auto found = seconds_.find(kernel);
      if (found == seconds_.end()) return;
      const double ns = found->second * 1e9 / static_cast<double>(kFloorPairs);
      std::printf("%-40s %.3f ns a pair\n", kernel, ns);
      floor_ns += ns;
    }
    const int cores = CoresAllowed();
    std::printf("%-40s %.3f ns a pair (%s), %d cores\n", "floor", floor_ns, floor::LaneName(),
                cores);
    for (const FloorGoal& goal : kFloorGoals) {
      const auto program = seconds_.find(goal.process);
      if (program == seconds_.end()) continue;
      const double pairs = PairsOf(goal);
      const double floor_ms = floor_ns * pairs / cores * 1e-6;
      const double ratio = program->second * 1e3 / floor_ms;
      std::printf("%-40s %.2f ms over the floor %.2f ms (%.0f pairs): %.2f, goal <= %.1f %s\n",
                  goal.process, program->second * 1e3, floor_ms, pairs, ratio, goal.limit,
                  ratio <= goal.limit ? "met" : "missed");
    }
  }

  // Each peer case's time against ours in the same work, both in their own process.
  void PrintPeer(const char* peer, const std::map<std::string, double>& figures) const {
    for (const auto& [name, ms] : figures) {
      const auto found = kPeerOf.find(name);
      if (found == kPeerOf.end()) continue;
      const auto ours = seconds_.find(found->second);
      if (ours == seconds_.end()) continue;
      std::printf("%-40s %s %.1f ms, ours %.1f ms: %.2f times as fast\n", name.c_str(), peer, ms,
                  ours->second * 1e3, ms / (ours->second * 1e3));
    }
  }

  // The time of one benchmark over another's, when both ran.
  void PrintQuotient(const std::string& numerator, const std::string& denominator,
                     const char* what) const {
    const auto above = seconds_.find(numerator), below = seconds_.find(denominator);
    if (above == seconds_.end() || below == seconds_.end()) return;
    std::printf("%-40s %.2f ms over %.2f ms: %.2f (%s)\n", numerator.c_str(), above->second * 1e3,
                below->second * 1e3, above->second / below->second, what);
  }

  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;
};

}  // namespace
}  // namespace fourier

int main(int argc, char** argv) {
  // The C++ peer's OpenMP threads wait passively (it would start itself again to get that).
  setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fourier::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
