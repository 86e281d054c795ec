// The picture in Unicode symbols, as a person sees it in a tmux pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "helpers.hpp"
#include "process.hpp"
#include "tmux.hpp"

namespace fourier {
namespace {

using testing::CommandOutput;

struct Cell {
  std::array<int, 3> fg{-1, -1, -1};
};

// The cells of a `capture-pane -e` dump with their foreground colours (truecolor SGR only).
std::vector<std::vector<Cell>> ParseCells(const std::string& dump) {
  std::vector<std::vector<Cell>> rows(1);
  std::array<int, 3> fg{-1, -1, -1};
  for (std::size_t i = 0; i < dump.size();) {
    const unsigned char c = dump[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < dump.size() && dump[i + 1] == '[') {
      const std::size_t end = dump.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      const std::string params = dump.substr(i + 2, end - i - 2);
      if (dump[end] == 'm') {
        std::vector<int> values;
        for (std::size_t at = 0; at <= params.size();) {
          const std::size_t next = params.find_first_of(";:", at);
          values.push_back(std::atoi(params.substr(at, next - at).c_str()));
          if (next == std::string::npos) break;
          at = next + 1;
        }
        for (std::size_t v = 0; v < values.size(); ++v) {
          if (values[v] == 0 || values[v] == 39) fg = {-1, -1, -1};
          if (values[v] == 38 && v + 4 < values.size() && values[v + 1] == 2) {
            fg = {values[v + 2], values[v + 3], values[v + 4]};
            v += 4;
          } else if (values[v] == 48 && v + 4 < values.size() && values[v + 1] == 2) {
            v += 4;
          }
        }
      }
      i = end + 1;
    } else {
      // One character, its UTF-8 continuation bytes with it.
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(Cell{c == ' ' ? std::array<int, 3>{-1, -1, -1} : fg});
      i += length;
    }
  }
  return rows;
}

bool Yellowish(const std::array<int, 3>& rgb) {
  return rgb[0] > 60 && std::abs(rgb[0] - rgb[1]) < 24 && rgb[2] * 10 < rgb[0] * 7;
}

TEST(TmuxSymbols, PictureFillsThePaneWithTheCurvesWhereTheyBelong) {
  const std::string socket = "fourier-test-" + std::to_string(getpid());
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  const std::string program = testing::ProgramPath();
  const std::string start = tmux +
                            "new-session -d -x 100 -y 30 'env LC_ALL=C.UTF-8 COLORTERM=truecolor " +
                            program + " --display=terminal --terminal-graphics=symbols; sleep 30'";
  ASSERT_EQ(std::system(start.c_str()), 0);
  for (int tries = 0; tries < 200; ++tries) {  // until the first prompt is there
    if (CommandOutput(tmux + "capture-pane -p").find("Введите число l.") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::system((tmux + "send-keys 1 Enter 3 Enter 1").c_str());
  std::string dump, before;
  for (int tries = 0; tries < 100; ++tries) {  // until the whole picture is there and stays
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    before = std::exchange(dump, CommandOutput(tmux + "capture-pane -p -e"));
    if (dump.find("38;2;255;255;255") != std::string::npos && dump == before) break;
  }
  std::system((tmux + "kill-server").c_str());

  const auto rows = ParseCells(dump);
  // 100 columns of cells twice as tall as wide give 4:3 at 38 rows: more than the pane has,
  // so the picture takes 29 rows (one for the prompt) and 77 columns.
  int picture_rows = 0;
  std::size_t widest = 0;
  for (const auto& row : rows) {
    bool coloured = false;
    for (const Cell& cell : row) coloured |= cell.fg[0] >= 0;
    picture_rows += coloured;
    if (coloured) widest = std::max(widest, row.size());
  }
  EXPECT_EQ(picture_rows, 29);
  EXPECT_GE(widest, 76u);
  EXPECT_LE(widest, 78u);

  // The curves run over x in (-1, 1): screen columns 210 to 390 of 640, i.e. cells 25 to 47;
  // S_1 to S_3 swing between about -1.3 and 1.3: screen rows 95 to 305, cells 7 to 26.
  int yellow = 0, stray = 0, left_low = 0, right_high = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (!Yellowish(rows[r][c].fg)) continue;
      ++yellow;
      stray += c < 24 || c > 48 || r < 6 || r > 27;
      left_low += c < 36 && r > 14;
      right_high += c > 36 && r < 14;
    }
  }
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(stray, 0);
  EXPECT_GT(left_low, 5) << "the curves below the axis left of zero";
  EXPECT_GT(right_high, 5) << "and above it on the right";
}

// The texts on a picture in symbols are characters one can read: the message of mode 2, the
// echo of what is typed, and the "^C" of a Ctrl-Break.
TEST(TmuxSymbols, TextsOnThePictureAreCharacters) {
  testing::Tmux tmux("env LC_ALL=C.UTF-8 COLORTERM=truecolor " + testing::ProgramPath() +
                     " --display=terminal --terminal-graphics=symbols; sleep 30");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitFor(testing::kIntervalPromptEnd));
  tmux.Type("1");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(testing::kHarmonicsPromptEnd));
  tmux.Type("3");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(testing::kDisplayPromptEnd));
  tmux.Type("2");
  EXPECT_TRUE(tmux.WaitFor("Для рисования следующего графика нажимайте Enter.")) << tmux.Pane();
  tmux.Type("x");
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.WaitFor("x^C")) << tmux.Pane();
  const std::string pane = tmux.Pane();
  EXPECT_EQ(pane.rfind("x^C", 0), 0u) << "in the top-left corner, where the console's cursor was\n"
                                      << pane;
}

// A pane's line as code points, one a cell.
std::u32string CellsOf(const std::string& line) {
  std::u32string cells;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char lead = line[i];
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    cells.push_back(code);
    i += length;
  }
  return cells;
}

// In a wide pane a cell is narrower than a letter: the cells the message of mode 2 covers beyond
// its letters are blank, and no piece of the letters shows above or below them.
TEST(TmuxSymbols, CellsTheMessageCoversAreWhollyText) {
  testing::Tmux tmux("env LC_ALL=C.UTF-8 COLORTERM=truecolor " + testing::ProgramPath() +
                         " --display=terminal --terminal-graphics=symbols; sleep 30",
                     250, 60);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitFor(testing::kIntervalPromptEnd));
  tmux.Type("1");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(testing::kHarmonicsPromptEnd));
  tmux.Type("3");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(testing::kDisplayPromptEnd));
  tmux.Type("2");
  const std::string message = "Для рисования следующего графика нажимайте Enter.";
  ASSERT_TRUE(tmux.WaitFor(message)) << tmux.Pane();
  std::vector<std::u32string> rows;
  const std::string pane = tmux.Pane();
  for (std::size_t at = 0; at < pane.size();) {
    const std::size_t end = std::min(pane.find('\n', at), pane.size());
    rows.push_back(CellsOf(pane.substr(at, end - at)));
    at = end + 1;
  }
  std::size_t row = 0;
  while (row < rows.size() && rows[row].find(U"Enter.") == std::u32string::npos) ++row;
  ASSERT_GT(row, 0u);
  ASSERT_LT(row + 1, rows.size());
  // 250 columns of cells twice as tall as wide, 59 rows free: the picture is 157 cells wide. The
  // message's 50 characters (a blank last) are 400 pixels from x = 10: cells 2 to 100.
  const std::size_t first = 10 * 157 / 640, last = 409 * 157 / 640;
  const std::size_t after_text = rows[row].find(U"Enter.") + 6;
  ASSERT_LT(after_text, last);
  for (std::size_t column = after_text; column <= last && column < rows[row].size(); ++column) {
    EXPECT_EQ(rows[row][column], U' ') << "column " << column << "\n" << pane;
  }
  // The letters' tops and bottoms would be horizontal blocks (upper half, lower eighths).
  for (const std::size_t beside : {row - 1, row + 1}) {
    for (std::size_t column = first; column <= last && column < rows[beside].size(); ++column) {
      const char32_t cell = rows[beside][column];
      EXPECT_FALSE(cell >= U'\u2580' && cell <= U'\u2587')
          << "row " << beside << ", column " << column << "\n"
          << pane;
    }
  }
}

class TmuxShell : public testing::TempDirTest {
 protected:
  // The process id the command line wrote (the program's, which it became with exec).
  int WrittenPid() const {
    std::ifstream file(dir_ / "pid");
    int pid = -1;
    file >> pid;
    return pid;
  }
};

// Stopped with SIGTSTP at the mode key, the program gives the shell its settings back; brought
// back with fg, its keys are raw again: the mode key acts without Enter.
TEST_F(TmuxShell, SuspendAndResume) {
  for (const char* shell : {"bash --norc --noprofile -i", "dash -i"}) {
    testing::Tmux tmux(std::string("env LC_ALL=C.UTF-8 PS1='$ ' ") + shell);
    ASSERT_TRUE(tmux.started()) << shell;
    tmux.Type("sh -c 'echo $$ >" + (dir_ / "pid").string() + "; exec " + testing::ProgramPath() +
              " --display=none'");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor(testing::kIntervalPromptEnd)) << shell;
    tmux.Type("1");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor(testing::kHarmonicsPromptEnd)) << shell;
    tmux.Type("2");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor(testing::kDisplayPromptEnd)) << shell;
    const int pid = WrittenPid();
    ASSERT_GT(pid, 0) << tmux.Pane();
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(tmux.WaitFor("Stopped")) << shell << "\n" << tmux.Pane();
    tmux.Type("stty -a");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("icanon")) << shell;
    const std::string stopped = tmux.Pane();
    EXPECT_NE(stopped.find("icanon"), std::string::npos) << shell << "\n" << stopped;
    for (const char* flag : {"-icanon", "-isig", "-echo ", "-icrnl", "-ixon"}) {
      EXPECT_EQ(stopped.find(flag), std::string::npos) << shell << ": " << flag << "\n" << stopped;
    }
    tmux.Type("fg");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForRawKeys()) << shell << ": raw keys again after fg\n" << tmux.Pane();
    tmux.Type("1");  // the mode key, no Enter: the program ends and the shell asks again
    bool ended = false;
    for (int waited = 0; waited < 10000 && !ended; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = kill(pid, 0) != 0;  // gone, and reaped by the shell
    }
    ASSERT_TRUE(ended) << shell << "\n" << tmux.Pane();
    tmux.Type("echo status=$?");
    tmux.Keys("Enter");
    EXPECT_TRUE(tmux.WaitFor("status=0")) << shell << "\n" << tmux.Pane();
  }
}

// The whole of a file, or nullopt when there is none.
std::optional<std::string> FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An interactive bash that a test starts keeps its history in the pane's own file, which it does
// write: the user's ~/.bash_history stays as it was.
TEST(TmuxShellHistory, StaysOutOfTheUsersHome) {
  const char* home = std::getenv("HOME");
  const std::string users = std::string(home != nullptr ? home : "/nonexistent") + "/.bash_history";
  const std::optional<std::string> before = FileText(users);
  const std::string typed = "echo fourier-history-" + std::to_string(getpid());
  {
    testing::Tmux tmux("env LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.WaitFor("$ "));
    tmux.Type(typed);
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("\nfourier-history-")) << tmux.Pane();
    tmux.Type("exit");
    tmux.Keys("Enter");
    std::optional<std::string> history;
    for (int waited = 0; waited < 10000; waited += 50) {
      history = FileText(tmux.HistoryFile());
      if (history && history->find(typed) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(history.has_value()) << "the shell wrote no history where it was told";
    EXPECT_NE(history->find(typed), std::string::npos) << *history;
  }
  EXPECT_EQ(FileText(users), before) << users;
}

}  // namespace
}  // namespace fourier
