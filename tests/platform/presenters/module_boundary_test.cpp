// Nothing thrown crosses a presenter module's boundary: a presenter's failures stay in the
// module, and the program's terminal failures are thrown again on the program's side.
#include "platform/presenters/module_boundary.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/graphics/screen.hpp"
#include "platform/presenters/module_host.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/terminal/terminal_output.hpp"

namespace fourier {
namespace {

// Counts the moments it is given and throws at the one named.
class ThrowingPresenter : public PictureObserver {
 public:
  ThrowingPresenter(int& calls, int throw_at) : calls_(calls), throw_at_(throw_at) {}
  bool Start() override { return Count(); }
  void ModeSet(const Screen&) override { Count(); }
  void Changed(const Screen&) override { Count(); }
  void RunEnded(const Screen&, int) override { Count(); }

 private:
  bool Count() {
    if (++calls_ == throw_at_) throw std::runtime_error("the presenter failed");
    return true;
  }
  int& calls_;
  int throw_at_;
};

TEST(ContainedPresenter, APresenterThatThrowsIsReportedAndGivenNothingMore) {
  struct Case {
    int throw_at;       // the moment that throws (0: none)
    bool started;       // what Start returns
    int calls_reached;  // how many moments reached the presenter
  };
  for (const Case c : {Case{0, true, 4}, Case{1, false, 1}, Case{3, true, 3}}) {
    int calls = 0;
    ContainedPresenter contained(std::make_unique<ThrowingPresenter>(calls, c.throw_at));
    const Screen screen;
    testing::internal::CaptureStderr();
    EXPECT_EQ(contained.Start(), c.started) << c.throw_at;
    contained.ModeSet(screen);
    contained.Changed(screen);
    contained.RunEnded(screen, 0);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, c.calls_reached) << c.throw_at;
    EXPECT_EQ(report.find("the presenter failed") != std::string::npos, c.throw_at != 0)
        << c.throw_at << ": " << report;
  }
}

TEST(ContainedPresenter, MadeInModuleIsNullWhenMakingThrowsOrMakesNothing) {
  int calls = 0;
  PictureObserver* made =
      MadeInModule([&] { return std::make_unique<ThrowingPresenter>(calls, 0); });
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->Start());
  delete made;
  EXPECT_EQ(MadeInModule([] { return std::unique_ptr<PictureObserver>(); }), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MadeInModule([]() -> std::unique_ptr<PictureObserver> {
              throw std::runtime_error("cannot make it");
            }),
            nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot make it"), std::string::npos);
}

// The guard over a terminal whose reader has gone: the write that fails returns, the failure is
// kept, the calls after it do nothing, and the program gets the failure once it asks.
TEST(ModuleGuard, WhatTheTerminalThrowsIsThrownAgainOnTheProgramsSide) {
  ::signal(SIGPIPE, SIG_IGN);
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  close(output[0]);  // nobody reads the terminal's output
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const Codeset codeset("UTF-8");
  TerminalOutput terminal(output[1], false, codeset);
  FdKeySource keys(input[0], false, codeset);
  ModuleGuard guard(terminal, keys);

  EXPECT_FALSE(guard.ending());
  EXPECT_FALSE(guard.WriteRaw("a picture"));
  EXPECT_TRUE(guard.ending());
  EXPECT_EQ(guard.Read(), std::nullopt) << "no key is read once the run is ending";
  EXPECT_THROW(guard.RethrowPending(), OutputClosed);
  EXPECT_FALSE(guard.ending());
  EXPECT_NO_THROW(guard.RethrowPending()) << "thrown once";

  // A module's pump types through the guard into the program's key source, whose next key it
  // is.
  class TypingPump : public ModuleKeys::Pump {
   public:
    explicit TypingPump(ModuleKeys& keys) : keys_(keys) {}
    void PumpKeys() noexcept override {
      if (!typed_) keys_.Inject(Key::Char('7'));
      typed_ = true;
    }
    bool KeepsInputOpen() const noexcept override { return true; }

   private:
    ModuleKeys& keys_;
    bool typed_ = false;
  } pump(guard);
  guard.SetPump(&pump);
  EXPECT_EQ(guard.Read(), Key::Char('7'));
  guard.SetPump(nullptr);
  close(input[1]);
  close(input[0]);
  close(output[1]);
}

}  // namespace
}  // namespace fourier
