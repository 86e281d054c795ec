// fourier in a web page: the same dialogue and pictures, with the page's terminal and canvas,
// for the page's caption what each picture shows, and the CSV export shown in the page. The page
// passes the options of its address as the command line.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/accuracy.hpp"
#include "analysis/series.hpp"
#include "console/dialogue.hpp"
#include "console/export.hpp"
#include "console/language.hpp"
#include "console/options.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/text_console/numbers.hpp"
#include "platform/threads/parallel.hpp"
#include "platform/web/canvas_presenter.hpp"
#include "platform/web/page.hpp"
#include "platform/web/page_clock.hpp"
#include "platform/web/page_display.hpp"
#include "platform/web/page_keys.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// A run the program could not finish (an exception nobody caught) ends with the code a shell
// gives the native program when it aborts: 128 + SIGABRT.
constexpr int kExitStopped = 134;

// The bodies below are JavaScript.
EM_JS(void, fourier_page_run_ended, (int code), { Module.page.runEnded(code); });
// Why the run could not go on: "memory", or "error" for anything else.
EM_JS(void, fourier_page_run_stopped, (const char* why),
      { Module.page.noteStop(UTF8ToString(why)); });
// The picture on the canvas shows S_from ... S_to of S_0 ... S_top on (-l, l) (l as text),
// all of them (all != 0) or one; largest (NaN while unknown or where there is none) is S_to's
// largest value inside (0, l), and largest_text that value as the page shows it. complete:
// nothing more is to come about this picture.
EM_JS(void, fourier_page_describe_picture,
      (int all, int from, int to, int top, const char* l, double largest, const char* largest_text,
       int complete),
      {
        Module.page.describePicture({
          all : all != 0,
          from : from,
          to : to,
          top : top,
          l : UTF8ToString(l),
          largest : largest,
          largestText : UTF8ToString(largest_text),
          complete : complete != 0
        });
      });

// The first i in [low, high] where predicate(i) holds, for a predicate false and then true;
// high + 1 where it never does.
template <typename Predicate>
std::int32_t FirstWhere(std::int32_t low, std::int32_t high, Predicate predicate) {
  std::int64_t lo = low, hi = std::int64_t{high} + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (predicate(static_cast<std::int32_t>(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return static_cast<std::int32_t>(lo);
}

// Per order 0 ... top, the largest S_k at the grid points inside (0, l), the points rounded to
// Real as the pictures take them (nullopt without such a point): the values of the native
// program's export. The points inside are consecutive (the rounded points grow with i); they go
// in pieces with a work break between, so that the page runs on and Ctrl-Break is seen.
std::vector<std::optional<Extended>> LargestInside(const SeriesSetup& setup, int top) {
  std::vector<std::optional<Extended>> largest(static_cast<std::size_t>(top) + 1);
  if (setup.m < 1 || top < 0) return largest;
  const auto x = [&](std::int32_t i) { return Real::Store(GridPoint(setup, i)); };
  const Extended l = setup.l.value();
  const std::int32_t first =
      FirstWhere(1, setup.m, [&](std::int32_t i) { return x(i).value() > 0; });
  const std::int32_t beyond =
      FirstWhere(first, setup.m, [&](std::int32_t i) { return !(x(i).value() < l); });
  if (first >= beyond) return largest;
  const std::size_t orders = largest.size();
  std::vector<Extended> highest(orders, -std::numeric_limits<Extended>::infinity());
  constexpr std::size_t kPointsAtOnce = 4;
  constexpr std::size_t kPointsPerPiece = 64;
  ParallelFor(static_cast<std::size_t>(beyond - first), kPointsPerPiece,
              [&](std::size_t begin, std::size_t end, std::size_t, StopToken) {
                std::array<Real, kPointsAtOnce> xs;
                std::vector<Real> sums(kPointsAtOnce * orders);
                for (std::size_t p = begin; p < end; p += kPointsAtOnce) {
                  const std::size_t points = std::min(kPointsAtOnce, end - p);
                  for (std::size_t q = 0; q < points; ++q) {
                    xs[q] = x(first + static_cast<std::int32_t>(p + q));
                  }
                  PartialSumsAt(setup, std::span(xs).first(points),
                                std::span(sums).first(points * orders));
                  for (std::size_t i = 0; i < points * orders; ++i) {
                    highest[i % orders] = std::max(highest[i % orders], sums[i].value());
                  }
                }
              });
  for (std::size_t k = 0; k < orders; ++k) largest[k] = highest[k];
  return largest;
}

std::string Decimal(Extended value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return text;
}

// The order of an explored picture's name ("explore-K" or "spectrum-K"), and which view it is;
// nullopt for the pictures of the display modes.
struct ExploredName {
  int order;
  bool spectrum;
};
std::optional<ExploredName> ExploredNameOf(std::string_view name) {
  for (const auto& [prefix, spectrum] : {std::pair{std::string_view("explore-"), false},
                                         std::pair{std::string_view("spectrum-"), true}}) {
    if (name.starts_with(prefix)) {
      return ExploredName{std::stoi(std::string(name.substr(prefix.size()))), spectrum};
    }
  }
  return std::nullopt;
}

// A value as the exploring's readout writes it: to four decimals, "-" where there is none.
std::string ReadoutDecimals(const std::optional<Extended>& value) {
  constexpr int kReadoutDecimals = 4;
  return value ? FormatReal(static_cast<long double>(*value), 0, kReadoutDecimals) : "-";
}

// The value for the page's script, NaN where there is none.
double OrNaN(const std::optional<Extended>& value) {
  return value ? static_cast<double>(*value) : std::numeric_limits<double>::quiet_NaN();
}

// Tells the page what each finished picture shows: at once the orders and the interval, then,
// once found, the highest order's largest value inside (0, l). The largest values of every
// order are found at the first picture that needs them. An explored picture is told with its
// order's largest value and RMS error, those of its readout, found for every order at the first
// explored picture.
class PictureDescriber : public PictureObserver {
 public:
  explicit PictureDescriber(const SeriesSetup& setup) : setup_(setup) {}

  void PictureFinished(const Screen& /*screen*/, std::string_view name) override {
    if (const std::optional<ExploredName> explored = ExploredNameOf(name)) {
      return DescribeExplored(*explored);
    }
    const int top = std::min<int>(setup_.n, kMaxOrder);
    const bool all = name == "all";
    const int from = all ? 0 : std::stoi(std::string(name));
    const int to = all ? top : from;
    const std::string l = Decimal(setup_.l.value(), "%.11g");
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    if (to < 0) {
      fourier_page_describe_picture(all, from, to, top, l.c_str(), unknown, "", 1);
      return;
    }
    fourier_page_describe_picture(all, from, to, top, l.c_str(), unknown, "", 0);
    if (!largest_) largest_ = LargestInside(setup_, top);
    const std::optional<Extended> value = (*largest_)[static_cast<std::size_t>(to)];
    const std::string text = value ? Decimal(*value, "%.3f") : "";
    fourier_page_describe_picture(all, from, to, top, l.c_str(),
                                  value ? static_cast<double>(*value) : unknown, text.c_str(), 1);
  }

 private:
  void DescribeExplored(const ExploredName& explored) {
    if (!accuracy_) accuracy_ = Accuracy(setup_, setup_.n);
    const OrderAccuracy& values = (*accuracy_)[static_cast<std::size_t>(explored.order)];
    const std::string l = Decimal(setup_.l.value(), "%.11g");
    const std::string largest = ReadoutDecimals(values.largest_inside);
    const std::string rms = ReadoutDecimals(values.rms_error);
    page::DescribeExploredOrder({.order = explored.order,
                                 .highest = setup_.n,
                                 .spectrum = explored.spectrum,
                                 .l = l,
                                 .largest = OrNaN(values.largest_inside),
                                 .largest_text = largest,
                                 .rms = OrNaN(values.rms_error),
                                 .rms_text = rms});
  }

  const SeriesSetup& setup_;
  std::optional<std::vector<std::optional<Extended>>> largest_;
  std::optional<std::vector<OrderAccuracy>> accuracy_;
};

int RunInPage(const Options& options) {
  const Codeset codeset("UTF-8");  // the page's text is Unicode
  PageKeySource keys(codeset);
  PageDisplay terminal(codeset);
  PageClock clock;
  LetThePageRunDuringWork();
  Console console(keys, terminal, clock);
  // The long sums let the page run between their pieces, and look for Ctrl-Break there.
  const WaitWatch watch([&console] { console.CheckBreak(); });
  Graphics graphics(console);
  CanvasPresenter canvas;
  SeriesSetup setup;
  PictureDescriber describer(setup);
  if (options.display != DisplayKind::kNone) {
    graphics.AddObserver(canvas);
    graphics.AddObserver(describer);
  }
  bool listed = false;
  const GraphOptions graph_options{options.fit ? Framing::kFitted : Framing::kFixed,
                                   options.explore};
  const int code = RunToTheEnd(console, graphics, setup, graph_options,
                               [&listed](const SeriesSetup&) { listed = true; });
  // As the native program writes the export to standard output: after a run that ends well.
  if (code == 0 && listed && options.export_to) {
    page::ShowTable(ExportText(setup, *options.export_to->format));
  }
  return code;
}

int Main(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> options = ParseCommandLine(argc, argv, FOURIER_VERSION, exit_code);
  if (!options) return exit_code;
  // The page has no files: its links save the shown picture and the shown table.
  const bool to_a_file = options->export_to && !options->export_to->to_standard_output();
  if (options->save_pictures || to_a_file) {
    std::fputs(
        "fourier: the page writes no files (export=- shows the table in the page; its links "
        "save the table and the picture)\n",
        stderr);
    return kExitUsage;
  }
  UseLanguage(options->language);
  return RunInPage(*options);
}

// Says on standard error (the page's terminal) why the run stopped; returns its exit code.
int ReportStop(const std::exception_ptr& stop) {
  try {
    std::rethrow_exception(stop);
  } catch (const std::bad_alloc&) {
    std::fputs("fourier: the run stopped: not enough memory\n", stderr);
    fourier_page_run_stopped("memory");
    return kExitStopped;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fourier: the run stopped: %s\n", error.what());
  } catch (...) {
    std::fputs("fourier: the run stopped: an unexpected error\n", stderr);
  }
  fourier_page_run_stopped("error");
  return kExitStopped;
}

}  // namespace
}  // namespace fourier

// Whatever ends the run, the page hears its exit code (and can start the next run).
int main(int argc, char** argv) {
  int code = 0;
  try {
    code = fourier::Main(argc, argv);
  } catch (...) {
    code = fourier::ReportStop(std::current_exception());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  fourier::fourier_page_run_ended(code);
  return code;
}
