// The direct evaluation against the fast one: the mode 1 picture and the coefficients.
//
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/fourier_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "analysis/analysis.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/console.hpp"
#include "plot/plot.hpp"

namespace fourier {
namespace {

class NoKeys : public KeySource {
 public:
  std::optional<Key> Read() override { return Key::End(); }
  std::optional<Key> ReadIfReady() override { return std::nullopt; }
};

class NoText : public TextDisplay {
 public:
  void Clear() override {}
  void Write(std::string_view) override {}
  void Flush() override {}
};

class NoClock : public Clock {
 public:
  void SleepMs(int) override {}
};

SeriesSetup GridFor(double l, int n) {
  SeriesSetup setup;
  SetUpGrid(setup, Real::Store(l));
  setup.n = static_cast<std::int16_t>(n);
  return setup;
}

void FillFast(SeriesSetup& setup) {
  ParallelHarmonics harmonics(setup, setup.n);
  setup.a[0] = Coefficient(setup, kCosine, 0);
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
  NoText text;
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
void CoefficientsAndPicture(benchmark::State& state, double l, int n) {
  NoKeys keys;
  NoText text;
  NoClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  for (auto _ : state) {
    SeriesSetup setup = GridFor(l, n);
    FillFast(setup);
    DrawAllAtOnce(setup, graphics, Evaluation::kFast);
    benchmark::DoNotOptimize(graphics.screen().pixels().data());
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
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
BENCHMARK_TEMPLATE(SineCosinePair, X87Trig);
#endif
BENCHMARK_TEMPLATE(SineCosinePair, DoubleTrig);

using Unit = benchmark::TimeUnit;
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
BENCHMARK_CAPTURE(CoefficientsAndPicture, fast_l16_38_n100, 16.38, 100)
    ->Unit(Unit::kMillisecond)
    ->UseRealTime();

// Prints, after the usual table, how many times faster each fast run is than its direct one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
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
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace fourier

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fourier::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
