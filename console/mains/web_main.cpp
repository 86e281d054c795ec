// fourier in a web page: the same dialogue and pictures, with the page's terminal and canvas,
// for the page's caption what each picture shows, and the CSV export shown in the page. The page
// passes the options of its address as the command line.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <optional>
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
#include "platform/graphics/svg.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/runtime/exit_codes.hpp"
#include "platform/sound/player.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/text_console/numbers.hpp"
#include "platform/threads/parallel.hpp"
#include "platform/web/canvas_presenter.hpp"
#include "platform/web/page.hpp"
#include "platform/web/page_clock.hpp"
#include "platform/web/page_keys.hpp"
#include "platform/web/page_output.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// The bodies below are JavaScript.
EM_JS(void, fourier_page_run_ended, (int code), { Module.page.runEnded(code); });
// Why the run could not go on: "memory", or "error" for anything else.
EM_JS(void, fourier_page_run_stopped, (const char* why),
      { Module.page.noteStop(UTF8ToString(why)); });
// The listing is written: l (as the text a link types to get it again) and n, as the dialogue
// took them, and the coefficients a_0 ... a_count-1 and b_0 ... (in doubles: for the words that
// describe the pictures, not for their pixels).
EM_JS(void, fourier_page_listed,
      (const char* l, int n, const double* a, const double* b, int count), {
        Module.page.listed({
          l : UTF8ToString(l),
          n : n,
          a : Array.from(HEAPF64.subarray(a >> 3, (a >> 3) + count)),
          b : Array.from(HEAPF64.subarray(b >> 3, (b >> 3) + count))
        });
      });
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

std::string Decimal(Extended value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return text;
}

// l as the shortest decimal that the dialogue reads back as the same stored l.
std::string LinkDecimal(Real l) {
  constexpr int kMostDigits = 21;
  for (int digits = 1; digits < kMostDigits; ++digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lg", digits, static_cast<long double>(l.value()));
    const std::optional<long double> read = ParseReal(text);
    if (read && Real::Store(*read) == l) return text;
  }
  return Decimal(l.value(), "%.17g");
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

// Offers the page each finished picture as SVG, from the operations the graphics kept.
class SvgOffer : public PictureObserver {
 public:
  explicit SvgOffer(const Graphics& graphics) : graphics_(graphics) {}
  void PictureFinished(const Screen&, std::string_view) override {
    page::OfferSvg(EncodeSvg(graphics_.drawing()));
  }

 private:
  const Graphics& graphics_;
};

// Tells the page what each finished picture shows: at once the orders and the interval, then,
// once found, the highest order's largest value inside (0, l). An explored picture is told with
// its order's largest value and RMS error, those of its readout. The accuracy of every order is
// found at the first picture that needs it.
class PictureDescriber : public PictureObserver {
 public:
  PictureDescriber(const SeriesSetup& setup, int tone_hz) : setup_(setup), tone_hz_(tone_hz) {}

  void OrderShown(int order, int /*highest*/, OrderView view) override {
    shown_ = Shown{order, view};
  }

  void PictureFinished(const Screen& /*screen*/, std::string_view name) override {
    // The order told for this picture (none: all of them), and no other.
    const std::optional<Shown> shown = std::exchange(shown_, std::nullopt);
    if (shown && shown->view == OrderView::kExplored) {
      // The spectrum's pictures are the exploring's too, named apart from its curves.
      return DescribeExplored(shown->order, name.starts_with("spectrum"));
    }
    const int top = std::min<int>(setup_.n, kMaxOrder);
    const bool all = !shown;
    const int from = all ? 0 : shown->order;
    const int to = all ? top : from;
    const std::string l = Decimal(setup_.l.value(), "%.11g");
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    if (to < 0) {
      fourier_page_describe_picture(all, from, to, top, l.c_str(), unknown, "", 1);
      return;
    }
    fourier_page_describe_picture(all, from, to, top, l.c_str(), unknown, "", 0);
    const std::optional<Extended> value = Of(to).largest_inside;
    const std::string text = value ? Decimal(*value, "%.3f") : "";
    fourier_page_describe_picture(all, from, to, top, l.c_str(), OrNaN(value), text.c_str(), 1);
  }

 private:
  struct Shown {
    int order;
    OrderView view;
  };

  const OrderAccuracy& Of(int order) {
    if (!accuracy_) accuracy_ = Accuracy(setup_, setup_.n);
    return (*accuracy_)[static_cast<std::size_t>(order)];
  }

  void DescribeExplored(int order, bool spectrum) {
    const OrderAccuracy& values = Of(order);
    const std::string l = Decimal(setup_.l.value(), "%.11g");
    const std::string largest = ReadoutDecimals(values.largest_inside);
    const std::string rms = ReadoutDecimals(values.rms_error);
    page::DescribeExploredOrder({.order = order,
                                 .highest = setup_.n,
                                 .spectrum = spectrum,
                                 .l = l,
                                 .largest = OrNaN(values.largest_inside),
                                 .largest_text = largest,
                                 .rms = OrNaN(values.rms_error),
                                 .rms_text = rms});
    page::OfferSound(order, tone_hz_);
  }

  const SeriesSetup& setup_;
  int tone_hz_;
  std::optional<Shown> shown_;
  std::optional<std::vector<OrderAccuracy>> accuracy_;
};

void TellListed(const SeriesSetup& listing) {
  const int count = std::clamp<int>(listing.n, 0, kMaxOrder) + 1;
  std::vector<double> a(count);
  std::vector<double> b(count);
  for (int k = 0; k < count; ++k) {
    a[k] = static_cast<double>(listing.a[k].value());
    b[k] = static_cast<double>(listing.b[k].value());
  }
  fourier_page_listed(LinkDecimal(listing.l).c_str(), listing.n, a.data(), b.data(), count);
}

// The exploring's sounds, played by the page's Web Audio from the samples computed here. The page
// plays on by itself: the end of the run leaves a sound to its end.
class PageSoundPlayer : public SoundPlayer {
 public:
  void Play(std::span<const std::int16_t> samples, int sample_rate) noexcept override {
    page::PlaySound(samples, sample_rate);
  }
  void Stop() noexcept override { page::StopSound(); }
  void Finish() noexcept override {}
};

int RunInPage(const Options& options) {
  const Codeset codeset("UTF-8");  // the page's text is Unicode
  PageKeySource keys(codeset);
  PageOutput terminal(codeset);
  PageClock clock;
  SetPageWorkBreaks();
  Console console(keys, terminal, clock);
  // The long sums let the page run between their pieces, and look for Ctrl-Break there.
  const WaitWatch watch([&console] { console.CheckBreak(); });
  Graphics graphics(console);
  PagePictureHost host;
  ChosenPresenter canvas(host, options.display, options.terminal_graphics);
  graphics.AddObserver(canvas);
  SeriesSetup setup;
  if (options.function != nullptr) setup.function = options.function;
  PictureDescriber describer(setup, options.tone_hz);
  if (options.display != DisplayKind::kNone) graphics.AddObserver(describer);
  SvgOffer svg_offer(graphics);
  if (options.display != DisplayKind::kNone) {
    graphics.KeepDrawing();
    graphics.AddObserver(svg_offer);
  }
  bool listed = false;
  PageSoundPlayer player;
  const GraphOptions graph_options{options.fit ? Framing::kFitted : Framing::kFixed,
                                   options.explore, ExploreSound{&player, options.tone_hz},
                                   options.orders};
  const int code =
      RunToTheEnd(console, graphics, setup, graph_options, [&listed](const SeriesSetup& listing) {
        listed = true;
        TellListed(listing);
      });
  // As the native program writes the export to standard output: after a run that ends well.
  if (code == 0 && listed && options.export_to) {
    page::ShowTable(ExportText(setup, *options.export_to->format, options.function != nullptr));
  }
  return code;
}

int Main(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> options = ParseCommandLine(argc, argv, FOURIER_VERSION, exit_code);
  if (!options) return exit_code;
  // The page has no files: its links save the shown picture and the shown table.
  const bool to_a_file = options->export_to && !options->export_to->to_standard_output();
  if (options->save_pictures || options->save_sound || to_a_file) {
    std::fputs(
        "fourier: the page writes no files (export=- shows the table in the page; its links "
        "save the table and the picture)\n",
        stderr);
    return kExitUsage;
  }
  UseLanguage(options->language);
  return RunInPage(*options);
}

// Says on standard error (the page's terminal) why the run stopped; returns its exit code, the
// one a shell gives the native program when it aborts.
int ReportStop(const std::exception_ptr& stop) {
  try {
    std::rethrow_exception(stop);
  } catch (const std::bad_alloc&) {
    std::fputs("fourier: the run stopped: not enough memory\n", stderr);
    fourier_page_run_stopped("memory");
    return kExitAborted;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fourier: the run stopped: %s\n", error.what());
  } catch (...) {
    std::fputs("fourier: the run stopped: an unexpected error\n", stderr);
  }
  fourier_page_run_stopped("error");
  return kExitAborted;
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
