// The exploring of the orders (--explore, FOURIER_EXPLORE), run as the built program through
// pipes and on a pseudo-terminal: the pictures it saves, their readouts against the export,
// the keys, and the runs without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
#include "terminal_decode.hpp"
#include "text_picture.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::PngPicture;
using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;
using testing::TextAlone;

// The readout's row, and mode 2's message's, in the 8x8 font from (10, 10).
constexpr int kReadoutTop = 10;
constexpr int kBelowReadout = kReadoutTop + 8;
const std::string kEnglishMessage = "Press Enter to draw the next graph. ";

// The dialogue's answers for l and n with the mode key, and after mode 2 the Enters of every
// picture.
std::string Dialogue(const std::string& l, int n, char mode) {
  std::string input = l + "\n" + std::to_string(n) + "\n" + mode;
  if (mode == '2') input += std::string(static_cast<std::size_t>(n) + 1, '\n');
  return input;
}

class ExploreTest : public testing::TempDirTest {
 protected:
  // Runs the program with the pictures saved in the test's folder, the run's own.
  ProcessResult Run(std::vector<std::string> arguments, const std::string& input,
                    const std::vector<std::string>& environment = {}) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    arguments.push_back("--display=none");
    arguments.push_back("--save-pictures=" + dir_.string());
    return RunProgram(arguments, input, environment);
  }
  // The names of the pictures saved, without ".png".
  std::set<std::string> SavedNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().extension() == ".png") names.insert(entry.path().stem().string());
    }
    return names;
  }
  PngPicture Picture(const std::string& name) const {
    return ReadPng((dir_ / (name + ".png")).string());
  }
  // The mode-2 pictures of orders 0 ... n, from a run of their own.
  std::map<int, PngPicture> ModeTwoPictures(const std::string& l, int n,
                                            std::vector<std::string> arguments = {}) {
    arguments.push_back("--lang=en");
    const ProcessResult run = Run(arguments, Dialogue(l, n, '2'));
    EXPECT_EQ(run.exit_code, 0);
    std::map<int, PngPicture> pictures;
    for (int k = 0; k <= n; ++k) pictures[k] = Picture("picture-" + std::to_string(k));
    return pictures;
  }
};

// Whether the two pictures are the same in every row from `first_row` on.
bool SameFromRow(const PngPicture& a, const PngPicture& b, int first_row) {
  if (a.width != kScreenWidth || b.width != kScreenWidth) return false;
  const std::size_t from = static_cast<std::size_t>(first_row) * kScreenWidth;
  return std::equal(a.indices.begin() + static_cast<std::ptrdiff_t>(from), a.indices.end(),
                    b.indices.begin() + static_cast<std::ptrdiff_t>(from), b.indices.end());
}

// The columns named in a CSV export's header, and its rows by order.
std::map<int, std::map<std::string, std::string>> ExportRows(const std::string& csv) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  const auto split = [](const std::string& text) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
  };
  const std::vector<std::string> header = split(line);
  std::map<int, std::map<std::string, std::string>> rows;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = split(line);
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < fields.size() && i < header.size(); ++i) {
      row[header[i]] = fields[i];
    }
    rows[std::stoi(row["k"])] = row;
  }
  return rows;
}

std::string FourDecimals(const std::string& exported) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", std::stod(exported));
  return text;
}

// The readout's row: where the expected text has ink the picture is yellow; elsewhere it is the
// mode-2 picture wherever that picture's message has none. Above the row, the mode-2 picture.
void ExpectReadout(const PngPicture& explored, const PngPicture& mode_two,
                   const std::string& expected, int k) {
  const Screen readout = TextAlone(10, kReadoutTop, expected, kYellow);
  const Screen message = TextAlone(10, kReadoutTop, kEnglishMessage, kYellow);
  int ink = 0, wrong = 0;
  for (int y = 0; y < kBelowReadout; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (readout.Pixel(x, y) == kYellow) {
        ++ink;
        wrong += explored.At(x, y) != kYellow;
      } else if (message.Pixel(x, y) != kYellow) {
        wrong += explored.At(x, y) != mode_two.At(x, y);
      }
    }
  }
  EXPECT_GT(ink, 200) << "order " << k << ": " << expected;
  EXPECT_EQ(wrong, 0) << "order " << k << ": " << expected;
}

// Mode 2 of l = 1.3, n = 7, then down, down, up, q: the pictures of orders 7, 6 and 5, each below
// its readout the mode-2 picture of its order, each readout the export's values of its order.
TEST_F(ExploreTest, AfterModeTwoTheKeysStepThroughTheOrders) {
  const std::map<int, PngPicture> mode_two = ModeTwoPictures("1.3", 7);
  const fs::path csv = dir_.parent_path() / (dir_.filename().string() + ".csv");
  const ProcessResult run =
      Run({"--explore", "--lang=en", "--export=" + csv.string()}, Dialogue("1.3", 7, '2') + "--+q");
  const std::string exported = Contents(csv);
  fs::remove(csv);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::set<std::string> expected_names = {"explore-7", "explore-6", "explore-5"};
  for (int k = 0; k <= 7; ++k) expected_names.insert("picture-" + std::to_string(k));
  EXPECT_EQ(SavedNames(), expected_names);

  const auto rows = ExportRows(exported);
  ASSERT_EQ(rows.size(), 8u) << exported;
  std::vector<std::vector<std::uint8_t>> readout_rows;
  for (const int k : {7, 6, 5}) {
    const PngPicture explored = Picture("explore-" + std::to_string(k));
    ASSERT_EQ(explored.width, kScreenWidth) << k;
    EXPECT_TRUE(SameFromRow(explored, mode_two.at(k), kBelowReadout)) << "order " << k;
    EXPECT_FALSE(SameFromRow(explored, mode_two.at(k == 7 ? 6 : 7), kBelowReadout))
        << "order " << k << " is not another order's picture";
    const auto& row = rows.at(k);
    const std::string readout = "S_" + std::to_string(k) + ": max " +
                                FourDecimals(row.at("max_s_inside")) + ", rms " +
                                FourDecimals(row.at("rms_error"));
    ExpectReadout(explored, mode_two.at(k), readout, k);
    readout_rows.emplace_back(explored.indices.begin() + kReadoutTop * kScreenWidth,
                              explored.indices.begin() + kBelowReadout * kScreenWidth);
  }
  EXPECT_NE(readout_rows[0], readout_rows[1]);
  EXPECT_NE(readout_rows[1], readout_rows[2]);
  EXPECT_NE(readout_rows[0], readout_rows[2]);
}

// The keys as a terminal sends them after mode 1, the spectrum's pictures, and the end of
// input: the orders shown are saved, and nothing beyond 0 ... n.
TEST_F(ExploreTest, CursorKeysAfterModeOneStayWithinTheOrders) {
  const std::map<int, PngPicture> mode_two = ModeTwoPictures("1.3", 7);
  struct Case {
    const char* name;
    std::string keys;
    std::set<std::string> explored;
  };
  const Case cases[] = {
      {"left, home, right, end, right, Esc",
       "\x1b[D\x1b[H\x1b[C\x1b[F\x1b[C\x1b",
       {"explore-7", "explore-6", "explore-0", "explore-1"}},
      {"application mode and the ~ forms, then q",
       "\x1bOD\x1b[1~\x1bOC\x1b[4~q",
       {"explore-7", "explore-6", "explore-0", "explore-1"}},
      {"the end of input, as Esc", "", {"explore-7"}},
      {"Enter, and the keys after it unread", "\r--", {"explore-7"}},
      {"other keys do nothing", "x1\x1b[A \x1b[5~=Q\x1b", {"explore-7"}},
      {"the spectrum", "s-s", {"explore-7", "spectrum-7", "spectrum-6", "explore-6"}},
  };
  for (const Case& c : cases) {
    const ProcessResult run = Run({"--explore"}, Dialogue("1.3", 7, '1') + c.keys);
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
    std::set<std::string> expected = c.explored;
    expected.insert("picture-all");
    EXPECT_EQ(SavedNames(), expected) << c.name;
    for (const std::string& name : c.explored) {
      if (name.rfind("explore-", 0) != 0) continue;
      const int k = std::stoi(name.substr(8));
      EXPECT_TRUE(SameFromRow(Picture(name), mode_two.at(k), kBelowReadout)) << c.name << name;
    }
  }
}

// Each view a key shows is saved again under the picture's name: explore-7.png holds the last.
TEST_F(ExploreTest, TheViewsOfHAndGAreSavedAsTheirOrdersPicture) {
  const auto count = [](const PngPicture& picture, std::uint8_t colour) {
    int pixels = 0;
    for (const std::uint8_t index : picture.indices) pixels += index == colour;
    return pixels;
  };
  struct Case {
    const char* keys;
    bool term, line;
  };
  for (const Case& c : {Case{"q", false, false}, Case{"hq", true, false}, Case{"hgq", true, true},
                        Case{"hghq", false, true}}) {
    ASSERT_EQ(Run({"--explore"}, Dialogue("1", 7, '1') + c.keys).exit_code, 0) << c.keys;
    EXPECT_EQ(SavedNames(), (std::set<std::string>{"picture-all", "explore-7"})) << c.keys;
    const PngPicture last = Picture("explore-7");
    EXPECT_EQ(count(last, kLightCyan) > 100, c.term) << c.keys;
    EXPECT_EQ(count(last, kLightMagenta) > 100, c.line) << c.keys;
  }
}

// Fitted, every order explored downwards equals the fitted mode-2 picture below its readout.
TEST_F(ExploreTest, FittedPicturesAreTheFittedModeTwoPictures) {
  const std::map<int, PngPicture> mode_two = ModeTwoPictures("1.3", 7, {"--fit"});
  const ProcessResult run = Run({"--fit", "--explore"}, Dialogue("1.3", 7, '2') + "-------q");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (int k = 0; k <= 7; ++k) {
    const PngPicture explored = Picture("explore-" + std::to_string(k));
    EXPECT_TRUE(SameFromRow(explored, mode_two.at(k), kBelowReadout)) << "order " << k;
    EXPECT_FALSE(SameFromRow(explored, Picture("picture-" + std::to_string(k)), 0))
        << "order " << k << ": the readout in place of the message";
  }
  const std::map<int, PngPicture> fixed = ModeTwoPictures("1.3", 7);
  EXPECT_FALSE(SameFromRow(mode_two.at(7), fixed.at(7), kBelowReadout)) << "the fit shows";
}

// FOURIER_EXPLORE=1 asks for the exploring as --explore does, 0 or empty not; the mode key
// still decides: another key than 1 or 2 ends the run as without the option.
TEST_F(ExploreTest, TheVariableAndTheModeKeyDecideWhetherToExplore) {
  const ProcessResult plain = RunProgram({"--display=none"}, Dialogue("1.3", 7, '3'));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    char mode;
    std::set<std::string> saved;
  };
  const Case cases[] = {
      {"the variable", {}, {"FOURIER_EXPLORE=1"}, '1', {"picture-all", "explore-7", "explore-6"}},
      {"the variable off", {}, {"FOURIER_EXPLORE=0"}, '1', {"picture-all"}},
      {"the variable empty", {}, {"FOURIER_EXPLORE="}, '1', {"picture-all"}},
      {"no option", {}, {}, '1', {"picture-all"}},
      {"another mode key", {"--explore"}, {}, '3', {}},
      {"Esc as the mode key", {"--explore"}, {}, '\x1b', {}},
  };
  for (const Case& c : cases) {
    const ProcessResult run = Run(c.arguments, Dialogue("1.3", 7, c.mode) + "-q", c.environment);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(SavedNames(), c.saved) << c.name;
    if (c.mode == '3') {
      EXPECT_EQ(run.out, plain.out) << c.name;
    }
  }
  const ProcessResult wrong = Run({}, Dialogue("1.3", 7, '1'), {"FOURIER_EXPLORE=yes"});
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_NE(wrong.err.find("FOURIER_EXPLORE must be 0 or 1, not 'yes'"), std::string::npos)
      << wrong.err;
}

#if FOURIER_WITH_PRESENTERS
// On a terminal that shows pictures, Ctrl-C while exploring writes "^C" onto the picture, as
// during the waits of mode 2, and the arrow keys typed there step the orders.
TEST_F(ExploreTest, OnATerminalCtrlCIsShownOnThePicture) {
  const testing::PtyResult run =
      testing::RunInPty({"--display=terminal", "--terminal-graphics=kitty", "--explore"},
                        {{testing::kIntervalPromptEnd, "1\r"},
                         {testing::kHarmonicsPromptEnd, "3\r"},
                         {testing::kDisplayPromptEnd, "1"},
                         {"S_3 из 3 — ←/→", "\x1b[D"},
                         {"S_2 из 3 — ←/→", "\x03"}},
                        {"TERM=xterm-256color"});
  EXPECT_EQ(run.exit_code, 255);
  const PngPicture last = testing::DecodePng(testing::DecodeKittyImage(run.out));
  ASSERT_EQ(last.width, kScreenWidth);
  for (const int cell : {0, 1}) {  // "^C" in the first two 8x14 cells, in light grey
    int grey = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = cell * 8; x < cell * 8 + 8; ++x) grey += last.At(x, y) == kLightGray;
    }
    EXPECT_GT(grey, 0) << cell;
  }
  // The title named the order explored and the keys, in Russian.
  const std::size_t title = run.out.rfind("\x1b]2;");
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(run.out.substr(title + 4, run.out.find("\x1b\\", title) - title - 4),
            "Ряд Фурье: S_2 из 3 — ←/→, Esc — конец");
}
#endif

}  // namespace
}  // namespace fourier
