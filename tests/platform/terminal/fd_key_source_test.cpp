// The keys of a file descriptor, joined by the text of a second source such as a window.
#include "platform/terminal/fd_key_source.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "console_fakes.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

// A second source of keys, as a window is: it types its text once, and keeps the input open.
class TypingWindow : public FdKeySource::Pump {
 public:
  explicit TypingWindow(std::string text) : text_(std::move(text)) {}
  void PumpKeys(FdKeySource& keys) override {
    if (!text_.empty()) keys.InjectText(std::exchange(text_, {}));
    if (!open_) return;
    if (++pumps_ > 3) open_ = false;  // then the window closes, as it were
  }
  bool KeepsInputOpen() const override { return open_; }

 private:
  std::string text_;
  bool open_ = true;
  int pumps_ = 0;
};

TEST(JoinedKeys, TextOfAWindowIsReadLikeTypedKeysAfterTheInputEnded) {
  std::FILE* empty = std::tmpfile();  // standard input that has ended
  ASSERT_NE(empty, nullptr);
  const Codeset codeset("UTF-8");
  FdKeySource keys(fileno(empty), false, codeset);
  TypingWindow window("Жx\b1\r");
  keys.SetPump(&window);
  testing::RecordingDisplay screen;
  testing::FakeClock clock;
  Console console(keys, screen, clock);
  EXPECT_EQ(console.ReadLine(), std::optional<std::string>("\x86"
                                                           "1"));
  EXPECT_EQ(console.ReadLine(), std::nullopt) << "the window closed, and the input had ended";
  std::fclose(empty);
}

}  // namespace
}  // namespace fourier
