// The keys of a file descriptor: joined by the text of a second source such as a window, and
// with a terminal's answers to a question taken out of them.
#include "platform/terminal/fd_key_source.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  testing::RecordingOutput screen;
  testing::FakeClock clock;
  Console console(keys, screen, clock);
  EXPECT_EQ(console.ReadLine(), std::optional<std::string>("\x86"
                                                           "1"));
  EXPECT_EQ(console.ReadLine(), std::nullopt) << "the window closed, and the input had ended";
  std::fclose(empty);
}

}  // namespace
}  // namespace fourier

namespace fourier {
namespace {

// What a terminal sends after a question: its answers among the keys typed meanwhile.
TEST(TerminalAnswers, AreTakenOutOfTheKeysWhichStayInOrder) {
  struct Case {
    const char* name;
    std::string sent;
    std::string answers;
    std::vector<Key> keys;
  };
  const Key no_code = Key::NoCode();
  const Case cases[] = {
      {"keys around the attributes",
       "1\x1b[?62;4c\r",
       "\x1b[?62;4c",
       {Key::Char('1'), Key::Char(keycode::kEnter)}},
      {"kitty's answer, an arrow key, the attributes",
       "\x1b_Gi=31;OK\x1b\\\x1b[D\x1b[?62c2",
       "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
       {no_code, Key::Char('2')}},
      {"Esc and Ctrl-C typed first",
       "\x1b\x03\x1b[?1;2c",
       "\x1b[?1;2c",
       {Key::Char(keycode::kEsc), Key::Char(keycode::kCtrlC)}},
      {"no answer: the keys alone, a lone Esc last", "x\x1bO", "", {Key::Char('x'), no_code}},
      {"an escape at the end is a lone Esc",
       "q\x1b",
       "",
       {Key::Char('q'), Key::Char(keycode::kEsc)}},
      {"the start of a key sequence at the end", "\x1b[", "", {no_code}},
  };
  const Codeset codeset("UTF-8");
  for (const Case& c : cases) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], c.sent.data(), c.sent.size()),
              static_cast<ssize_t>(c.sent.size()));
    FdKeySource keys(pipe_fds[0], true, codeset);  // read as a terminal is
    // Complete at the device attributes' final byte; without them the wait ends at its time.
    const std::string answers =
        keys.ReadAnswers(50, [](std::string_view so_far) { return so_far.ends_with('c'); });
    EXPECT_EQ(answers, c.answers) << c.name;
    std::vector<Key> read;
    while (const std::optional<Key> key = keys.ReadIfReady()) read.push_back(*key);
    EXPECT_EQ(read, c.keys) << c.name;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
}

// The keys read before the question stay ahead of those typed while it is answered.
TEST(TerminalAnswers, KeysReadBeforeTheQuestionComeFirst) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const Codeset codeset("UTF-8");
  FdKeySource keys(pipe_fds[0], true, codeset);
  ASSERT_EQ(write(pipe_fds[1], "ab", 2), 2);
  EXPECT_EQ(keys.ReadIfReady(), Key::Char('a'));  // "b" read with it, not yet taken
  ASSERT_EQ(write(pipe_fds[1], "c\x1b[?6c", 6), 6);
  EXPECT_EQ(keys.ReadAnswers(50, [](std::string_view so_far) { return !so_far.empty(); }),
            "\x1b[?6c");
  EXPECT_EQ(keys.ReadIfReady(), Key::Char('b'));
  EXPECT_EQ(keys.ReadIfReady(), Key::Char('c'));
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// A pipe read as a terminal is; both ends closed at the end.
class TerminalPipe {
 public:
  TerminalPipe() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~TerminalPipe() {
    close(fds_[0]);
    EndInput();
  }
  TerminalPipe(const TerminalPipe&) = delete;
  TerminalPipe& operator=(const TerminalPipe&) = delete;
  int read_end() const { return fds_[0]; }
  // The terminal is gone: nothing more is to be waited for.
  void EndInput() {
    if (fds_[1] >= 0) close(std::exchange(fds_[1], -1));
  }
  bool Send(const std::string& bytes) const {
    return write(fds_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fds_[2];
};

bool AttributesCame(std::string_view so_far) {
  return so_far.ends_with('c');
}

std::vector<Key> KeysReady(FdKeySource& keys) {
  std::vector<Key> read;
  while (const std::optional<Key> key = keys.ReadIfReady()) read.push_back(*key);
  return read;
}

// The keys of the bytes, read as a terminal's without a question asked.
std::vector<Key> PlainKeys(const std::string& bytes, const Codeset& codeset) {
  TerminalPipe typed;
  EXPECT_TRUE(typed.Send(bytes));
  FdKeySource keys(typed.read_end(), true, codeset);
  return KeysReady(keys);
}

// Answers that come after the wait for them are still taken out of the keys, up to the last of
// them (the device attributes); after it, the same bytes are keys again.
TEST(TerminalAnswers, ThoseThatComeLateAreTakenOutOfTheKeysToo) {
  const Codeset codeset("UTF-8");
  TerminalPipe terminal;
  FdKeySource keys(terminal.read_end(), true, codeset);
  EXPECT_EQ(keys.ReadAnswers(10, AttributesCame), "");
  EXPECT_TRUE(keys.AnswersDue());
  ASSERT_TRUE(terminal.Send("1\x1b_Gi=31;OK\x1b\\2\x1b[?62;4c\x1b[?6c3"));
  EXPECT_EQ(KeysReady(keys),
            (std::vector<Key>{Key::Char('1'), Key::Char('2'), Key::NoCode(), Key::Char('3')}));
  EXPECT_FALSE(keys.AnswersDue());
}

// While answers are due, what only begins like one is the keys it would be without a question:
// Alt+_ (ESC _), arrows, Esc before a key sequence, a control byte within.
TEST(TerminalAnswers, WhatIsNoAnswerIsReadAsTheKeysItIs) {
  const Codeset codeset("UTF-8");
  const std::string cases[] = {
      "\x1b_x1", "\x1b[A", "\x1b\x1b[B", "\x1b_G\x01", "\x1b[?1\x02", "\x1b_Gi=31;OK\x1bx", "x\x1b",
  };
  for (const std::string& typed : cases) {
    TerminalPipe terminal;
    FdKeySource keys(terminal.read_end(), true, codeset);
    keys.ReadAnswers(10, AttributesCame);
    ASSERT_TRUE(terminal.Send(typed));
    EXPECT_EQ(KeysReady(keys), PlainKeys(typed, codeset)) << ::testing::PrintToString(typed);
    EXPECT_TRUE(keys.AnswersDue());
    terminal.EndInput();
  }
}

// At the end of the run an answer still due is waited for and taken, so that nobody reads it
// after the program; one that never comes is waited for a bounded time.
TEST(TerminalAnswers, AnAnswerStillDueIsAwaitedAtTheEnd) {
  const Codeset codeset("UTF-8");
  for (const bool answered : {true, false}) {
    TerminalPipe terminal;
    FdKeySource keys(terminal.read_end(), true, codeset);
    keys.ReadAnswers(10, AttributesCame);
    std::thread late([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (answered) {
        EXPECT_TRUE(terminal.Send("\x1b[?62;4c"));
      }
    });
    keys.AwaitAnswersDue();
    late.join();
    EXPECT_EQ(keys.AnswersDue(), !answered) << answered;
    pollfd left{terminal.read_end(), POLLIN, 0};
    EXPECT_EQ(poll(&left, 1, 0), 0) << answered << ": bytes left unread";
  }
}

}  // namespace
}  // namespace fourier
