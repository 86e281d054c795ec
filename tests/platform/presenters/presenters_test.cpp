// The one choice of presenter, over a host that records what it was asked for: the order auto
// tries the places in, what a name asks for, a presenter that cannot start, and every moment
// forwarded (the order shown too) with the host's devices looked at after each.
#include "platform/presenters/presenters.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/screen.hpp"

namespace fourier {
namespace {

// A presenter that writes every moment into the host's log.
class LoggingPresenter : public PictureObserver {
 public:
  // The log is kept by reference and belongs to the host, so the host must outlive the presenter.
  // The name starts every entry, which lets one log tell the text's presenter from the window's.
  LoggingPresenter(std::string name, bool starts, std::vector<std::string>& log)
      : name_(std::move(name)), starts_(starts), log_(log) {}
  // The call is logged before the result is returned, so a start that fails leaves its entry too.
  bool Start() override {
    log_.push_back(name_ + ".Start");
    return starts_;
  }
  void ModeSet(const Screen&) override { log_.push_back(name_ + ".ModeSet"); }
  void PictureFinished(const Screen&, std::string_view picture) override {
    log_.push_back(name_ + ".PictureFinished " + std::string(picture));
  }
  // The order and the highest order are joined into one entry: 2 of 7 in turn on the window
  // becomes "window.OrderShown 2/7 in turn".
  void OrderShown(int order, int highest, OrderView view) override {
    log_.push_back(name_ + ".OrderShown " + std::to_string(order) + "/" + std::to_string(highest) +
                   (view == OrderView::kExplored ? " explored" : " in turn"));
  }
  void Changed(const Screen&) override { log_.push_back(name_ + ".Changed"); }
  void Waiting(const Screen&) override { log_.push_back(name_ + ".Waiting"); }
  void Poll(const Screen&) override { log_.push_back(name_ + ".Poll"); }
  void RunEnded(const Screen&, int exit_code) override {
    log_.push_back(name_ + ".RunEnded " + std::to_string(exit_code));
  }

 private:
  std::string name_;
  bool starts_;
  std::vector<std::string>& log_;
};

// What the host offers: a place where the text is with pixels, with symbols only, or none; a
// window that starts, one that does not, or none.
enum class Offer { kNone, kStarts, kFails };
// The fields are filled by position in the tests, in the order pixels, symbols, window; an empty
// {} is a host with nothing to show on.
struct HostOffers {
  Offer pixels = Offer::kNone;
  Offer symbols = Offer::kNone;
  Offer window = Offer::kNone;
};

// Stands in for the real places: it answers from fixed offers, and its own requests and the
// moments of the presenters it makes go into one log, so their relative order can be compared.
class FakeHost final : public PictureHost {
 public:
  explicit FakeHost(HostOffers offers) : offers_(offers) {}

  // The wish is logged even when nothing comes of it. Pixels win over symbols whatever the wish;
  // symbols are given only if neither a protocol nor pixels are demanded. With pixels kNone and
  // symbols kStarts, a wish for pixels only returns null, while a plain wish returns a presenter
  // that starts.
  std::unique_ptr<PictureObserver> TextSide(const TextSideWish& wish) override {
    log.push_back(std::string("TextSide") + (wish.only_with_pixels ? " pixels" : "") +
                  (wish.by_name ? " by name" : "") + (wish.protocol ? " protocol" : ""));
    // A protocol asked for is what the text's place shows, with pixels.
    const Offer offer = wish.protocol                    ? offers_.pixels
                        : offers_.pixels != Offer::kNone ? offers_.pixels
                        : wish.only_with_pixels          ? Offer::kNone
                                                         : offers_.symbols;
    return Made("text", offer);
  }
  std::unique_ptr<PictureObserver> Window(bool by_name) override {
    log.push_back(std::string("Window") + (by_name ? " by name" : ""));
    return Made("window", offers_.window);
  }
  // Only counted, not logged, so that the expected logs hold requests and moments alone.
  void AfterPresenterCall() override { ++looked_after; }

  std::vector<std::string> log;
  int looked_after = 0;

 private:
  // kNone gives null, meaning there is no such place; kFails gives a presenter whose Start returns
  // false. The two differ in the log: only the second leaves a ".Start" entry.
  std::unique_ptr<PictureObserver> Made(const char* name, Offer offer) {
    if (offer == Offer::kNone) return nullptr;
    return std::make_unique<LoggingPresenter>(name, offer == Offer::kStarts, log);
  }

  HostOffers offers_;
};

TEST(ChosenPresenter, EachKindAsksTheHostForItsPlacesInTurn) {
  struct Case {
    const char* name;
    DisplayKind kind;
    std::optional<TerminalProtocol> protocol;
    HostOffers offers;
    bool started;
    DisplayKind chosen;
    // Compared whole, so a request too many, one missing or one out of order fails the case.
    std::vector<std::string> asked;  // the host's log up to the start
  };
  const Offer kStarts = Offer::kStarts, kFails = Offer::kFails;
  // The third case walks the whole order of auto: the text's place has no pixels, so null; the
  // window is made but its start fails; the text's place is asked again without the demand for
  // pixels, and its symbols start. That leaves five entries.
  const Case cases[] = {
      {"auto: the text's place with pixels first",
       DisplayKind::kAuto,
       std::nullopt,
       {kStarts, kStarts, kStarts},
       true,
       DisplayKind::kTerminal,
       {"TextSide pixels", "text.Start"}},
      {"auto: a window where the text's place has only symbols",
       DisplayKind::kAuto,
       std::nullopt,
       {Offer::kNone, kStarts, kStarts},
       true,
       DisplayKind::kWindow,
       {"TextSide pixels", "Window", "window.Start"}},
      {"auto: symbols where no window opens",
       DisplayKind::kAuto,
       std::nullopt,
       {Offer::kNone, kStarts, kFails},
       true,
       DisplayKind::kTerminal,
       {"TextSide pixels", "Window", "window.Start", "TextSide", "text.Start"}},
      {"auto: nothing to show on, the pictures only drawn",
       DisplayKind::kAuto,
       std::nullopt,
       {},
       true,
       DisplayKind::kNone,
       {"TextSide pixels", "Window", "TextSide"}},
      {"auto with a protocol named: taken as it is",
       DisplayKind::kAuto,
       TerminalProtocol::kSixel,
       {kStarts, Offer::kNone, kStarts},
       true,
       DisplayKind::kTerminal,
       {"TextSide protocol", "text.Start"}},
      {"terminal by name, symbols accepted",
       DisplayKind::kTerminal,
       std::nullopt,
       {Offer::kNone, kStarts, kStarts},
       true,
       DisplayKind::kTerminal,
       {"TextSide by name", "text.Start"}},
      {"terminal by name, none there: the start fails",
       DisplayKind::kTerminal,
       std::nullopt,
       {Offer::kNone, Offer::kNone, kStarts},
       false,
       DisplayKind::kNone,
       {"TextSide by name"}},
      {"window by name",
       DisplayKind::kWindow,
       std::nullopt,
       {kStarts, kStarts, kStarts},
       true,
       DisplayKind::kWindow,
       {"Window by name", "window.Start"}},
      {"window by name that cannot open: the start fails",
       DisplayKind::kWindow,
       std::nullopt,
       {kStarts, kStarts, kFails},
       false,
       DisplayKind::kNone,
       {"Window by name", "window.Start"}},
      {"none: the host is not asked",
       DisplayKind::kNone,
       std::nullopt,
       {kStarts, kStarts, kStarts},
       true,
       DisplayKind::kNone,
       {}},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps the logs apart. It is declared before the chooser and so
    // destroyed after it, as the presenters write into its log.
    FakeHost host(c.offers);
    ChosenPresenter chosen(host, c.kind, c.protocol);
    // Start comes first: the choice and the log checked below are its results.
    EXPECT_EQ(chosen.Start(), c.started) << c.name;
    EXPECT_EQ(chosen.chosen(), c.chosen) << c.name;
    EXPECT_EQ(host.log, c.asked) << c.name;
  }
}

// Every moment reaches the presenter chosen, the order shown as well, and the host looks at its
// devices after each; a presenter that did not start hears nothing more.
TEST(ChosenPresenter, EveryMomentReachesThePresenterChosenAndNoOther) {
  Screen screen;
  screen.Reset();
  // Only the window is offered, so auto has to pass over the text's place to reach it.
  FakeHost host({Offer::kNone, Offer::kNone, Offer::kStarts});
  ChosenPresenter chosen(host, DisplayKind::kAuto, std::nullopt);
  ASSERT_TRUE(chosen.Start());
  // Drops the requests and the start, leaving only the moments forwarded below.
  host.log.clear();
  // Taken as a baseline, so that looks at the devices made during the start do not count below.
  const int looked_after_start = host.looked_after;
  chosen.ModeSet(screen);
  chosen.OrderShown(2, 7, OrderView::kInTurn);
  chosen.PictureFinished(screen, "2");
  chosen.OrderShown(5, 7, OrderView::kExplored);
  chosen.Changed(screen);
  chosen.Waiting(screen);
  chosen.Poll(screen);
  chosen.RunEnded(screen, 0);
  const std::vector<std::string> expected = {"window.ModeSet",
                                             "window.OrderShown 2/7 in turn",
                                             "window.PictureFinished 2",
                                             "window.OrderShown 5/7 explored",
                                             "window.Changed",
                                             "window.Waiting",
                                             "window.Poll",
                                             "window.RunEnded 0"};
  EXPECT_EQ(host.log, expected);
  // Eight moments were sent, so there is exactly one look for each.
  EXPECT_EQ(host.looked_after - looked_after_start, 8);

  // A protocol is answered from the pixels offer, here kFails: a presenter is made, but its start
  // returns false.
  FakeHost failing({Offer::kFails, Offer::kNone, Offer::kNone});
  ChosenPresenter none(failing, DisplayKind::kTerminal, TerminalProtocol::kKitty);
  EXPECT_FALSE(none.Start());
  // Without this the request and the failed start would still be in the log, and the check for an
  // empty one could not pass.
  failing.log.clear();
  none.OrderShown(1, 3, OrderView::kInTurn);
  none.RunEnded(screen, 1);
  EXPECT_TRUE(failing.log.empty());
}

}  // namespace
}  // namespace fourier
