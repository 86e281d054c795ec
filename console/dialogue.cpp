// The dialogue, from the first prompt to the key that chooses the display.
#include "console/dialogue.hpp"

#include <algorithm>

#include "platform/runtime/exit_codes.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/text_console/messages.hpp"
#include "plot/plot.hpp"

namespace fourier {
namespace {

// Leads the user from the first prompt to the graphs, with one SeriesSetup filled along the way.
// RunDialogue has AskInterval lay the grid and AskHarmonics store n, checks the requested orders
// against that n, and only then lets ListSeries compute and print the coefficients, which need
// both. The key read by AskDisplay becomes the choice that ShowGraphs acts on. RunToTheEnd wraps
// these steps and turns a ProgramExit thrown by one of them into the run's exit code.
constexpr std::string_view kAskInterval = "Задайте интервал (-l,l). Введите число l. ";
constexpr std::string_view kAskHarmonics =
    "Введите количество приближений функции рядами Фурье, число от 1 до 100 . ";
constexpr std::string_view kSeriesTitle = "Ряд Фурье: ";
constexpr std::string_view kAskDisplay = "Нарисовать графики? Нажмите 1 если все одновременно,";
constexpr std::string_view kAskDisplayMore =
    " и 2 если поочерёдно, а для выхода из прогр любую клавишу. ";
constexpr std::string_view kOrderAboveN = "Порядок {k} больше числа приближений {n}.";

constexpr int kCoefficientWidth = 7;
constexpr int kCoefficientDecimals = 2;

void WriteCoefficient(Console& console, Real value) {
  console.WriteReal(static_cast<long double>(value.value()), kCoefficientWidth,
                    kCoefficientDecimals);
}

// One line of the listing: the cosine and the sine term of harmonic i, each shown as soon as
// it is written.
void WriteHarmonic(Console& console, const SeriesSetup& setup, std::int16_t i) {
  WriteCoefficient(console, setup.a[i]);
  console.Write("* cos(");
  console.WriteInteger(i);
  console.Write("pi*x/l)");
  console.Flush();
  WriteCoefficient(console, setup.b[i]);
  console.Write("* sin(");
  console.WriteInteger(i);
  console.Write("pi*x/l)");
  console.Flush();
  console.WriteLine();
}

// n keeps the low 16 bits of the number read, and at most the tables' highest order.
std::int16_t HarmonicCount(std::int32_t entered) {
  // Going through the unsigned type makes the mask well defined for negative input. 65537 becomes
  // 1, while 40000 does not fit 16 signed bits and becomes -25536.
  const auto low_bits = static_cast<std::int16_t>(static_cast<std::uint32_t>(entered) & 0xFFFFu);
  // Only the upper end is limited: zero and negative counts pass through, and the users of n must
  // cope with them.
  return std::min<std::int16_t>(low_bits, kMaxOrder);
}

}  // namespace

void AskInterval(Console& console, SeriesSetup& setup) {
  console.ClearScreen();
  console.WriteLine(Translated(kAskInterval));
  SetUpGrid(setup, Real::Store(console.ReadReal()));
}

void AskHarmonics(Console& console, SeriesSetup& setup) {
  console.WriteLine(Translated(kAskHarmonics));
  setup.n = HarmonicCount(console.ReadInteger());
}

void ListSeries(Console& console, SeriesSetup& setup) {
  // On all cores from now on, the constant term first, while the prompts are still on the
  // screen; the console looks for Ctrl-Break while it waits.
  ParallelHarmonics harmonics(setup, setup.n);
  setup.a[0] = harmonics.ConstantTerm();

  console.ClearScreen();
  console.WriteLine(Translated(kSeriesTitle));
  WriteCoefficient(console, setup.a[0]);
  console.WriteLine(" +  ");
  // With n zero or negative the body never runs, and the listing is the constant term alone.
  for (std::int16_t i = 1; i <= setup.n; ++i) {
    const HarmonicPair pair = harmonics.Wait(i);  // each line as soon as its pair is done
    // The pair must be in the setup before WriteHarmonic, which prints from there; the export and
    // the graphs read the same tables later.
    setup.a[i] = pair.a;
    setup.b[i] = pair.b;
    WriteHarmonic(console, setup, i);
  }
}

DisplayChoice AskDisplay(Console& console) {
  console.WriteLine(Translated(kAskDisplay));
  console.WriteLine(Translated(kAskDisplayMore));
  switch (console.ReadKey()) {
    case '1':
      return DisplayChoice::kAllAtOnce;
    case '2':
      return DisplayChoice::kOneByOne;
    default:
      return DisplayChoice::kNone;
  }
}

void CheckChosenOrders(Console& console, const SeriesSetup& setup,
                       std::span<const int> chosen_orders) {
  // The orders are ascending, so the last one stands for all: with 1, 3, 7 and n = 5 the 7 ends
  // the run, while an order equal to n passes. An empty list means every order and needs no check.
  if (chosen_orders.empty() || chosen_orders.back() <= setup.n) return;
  // The placeholders are filled after the translation, so a translated text may put {k} and {n} in
  // either order.
  console.WriteLine(Filled(
      Filled(std::string(Translated(kOrderAboveN)), "{k}", std::to_string(chosen_orders.back())),
      "{n}", std::to_string(setup.n)));
  // The throw skips the flush at the end of RunToTheEnd, so the message has to be sent out here.
  console.Flush();
  throw ProgramExit{kExitUsage};
}

DisplayChoice RunDialogue(Console& console, SeriesSetup& setup,
                          const std::function<void(const SeriesSetup&)>& after_listing,
                          std::span<const int> chosen_orders) {
  AskInterval(console, setup);
  AskHarmonics(console, setup);
  // Needs the n that AskHarmonics stored, already cut to 16 bits and limited, not the number
  // typed.
  CheckChosenOrders(console, setup, chosen_orders);
  ListSeries(console, setup);
  // An empty std::function must not be called: it would throw std::bad_function_call.
  if (after_listing) {
    // The listing goes out first, because the callback may end the run with a ProgramExit, as
    // main's does when the export fails.
    console.Flush();
    after_listing(setup);
  }
  return AskDisplay(console);
}

void ShowGraphs(DisplayChoice choice, const SeriesSetup& setup, Graphics& graphics,
                Console& console, GraphOptions options) {
  if (choice == DisplayChoice::kAllAtOnce) {
    DrawAllAtOnce(setup, graphics, Evaluation::kFast, options.framing, options.orders);
  }
  if (choice == DisplayChoice::kOneByOne) {
    DrawOneByOne(setup, graphics, console, Evaluation::kFast, options.framing, options.orders);
  }
  if (options.explore && choice != DisplayChoice::kNone) {
    ExploreOrders(setup, graphics, console, options.framing, options.sound, options.orders);
  }
}

int RunToTheEnd(Console& console, Graphics& graphics, SeriesSetup& setup, Framing framing,
                const std::function<void(const SeriesSetup&)>& after_listing) {
  // The explicit GraphOptions selects the other overload, so this does not call itself. Its empty
  // list of orders means that all are drawn and none is checked against n.
  return RunToTheEnd(console, graphics, setup, GraphOptions{framing, false, {}, {}}, after_listing);
}

int RunToTheEnd(Console& console, Graphics& graphics, SeriesSetup& setup,
                const GraphOptions& options,
                const std::function<void(const SeriesSetup&)>& after_listing) {
  int code = 0;
  if (!IsStep(setup)) graphics.FunctionShown(setup.function->formula);
  try {
    const DisplayChoice choice = RunDialogue(console, setup, after_listing, options.orders);
    ShowGraphs(choice, setup, graphics, console, options);
    console.CheckBreak();  // at the latest at the end of the run
    console.Flush();
  } catch (const ProgramExit& exit) {
    // Exceptions of other types go on to the caller, and EndOfRun is then not reached.
    code = exit.code;
  }
  graphics.EndOfRun(code);
  return code;
}

}  // namespace fourier
