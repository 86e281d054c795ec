// The export of the numbers behind the pictures, run as the built program: CSV and JSON files
// that read back to the listed digits and the exact bits, the table on standard output, and the
// names refused before the dialogue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "helpers.hpp"
#include "process.hpp"
#include "series_fixture.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::ProcessResult;
using testing::RunProgram;

// Runs the program, then python3 on the export file: one line for the setup, then per order
// k | a as read back in hexadecimal | a_hex | a with two decimals | the same for b | whether the
// integrals are the closed form | max_s_inside | rms_error.
constexpr const char* kReadBack = R"(import csv, json, math, sys
path = sys.argv[1]
if path.endswith('.json'):
    with open(path) as f:
        doc = json.load(f)
    rows, setup = doc['orders'], doc
else:
    with open(path, newline='') as f:
        rows = list(csv.DictReader(f))
    setup = rows[0]
def num(v):
    return None if v in (None, '') else float(v)
print('|'.join(['setup', float(setup['l']).hex(), float.fromhex(setup['l_hex']).hex(),
                float(setup['h']).hex(), float.fromhex(setup['h_hex']).hex(),
                str(int(setup['m'])), str(int(setup['n']))]))
for r in rows:
    k = int(r['k'])
    out = [str(k)]
    for c in ('a', 'b'):
        v = num(r[c])
        out += ['-'] * 3 if v is None else [v.hex(), float.fromhex(r[c + '_hex']).hex(), '%7.2f' % v]
    exact = 2 * (1 - math.cos(k * 3.1416)) / (k * 3.1416) if k else None
    ai, bi = num(r['a_integral']), num(r['b_integral'])
    closed = ai == 0 and (bi is None if k == 0 else abs(bi - exact) <= 1e-15)
    out += ['closed' if closed else 'not closed: %r %r %r' % (ai, bi, exact)]
    out += [repr(num(r['max_s_inside'])), repr(num(r['rms_error']))]
    print('|'.join(out))
)";

std::vector<std::vector<std::string>> ReadBack(const fs::path& script, const fs::path& file) {
  const std::string command = "python3 '" + script.string() + "' '" + file.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::vector<std::string>> lines;
  if (pipe == nullptr) return lines;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    std::string line(buffer.data());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    lines.push_back(fields);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return lines;
}

// A value written in hexadecimal (a Real is a double exactly).
double Bits(const std::string& hexadecimal) {
  return std::strtod(hexadecimal.c_str(), nullptr);
}

// The listing's printed field of a_k or b_k (7 characters).
std::string ListedField(const std::string& out, int k, bool sine) {
  if (k == 0) {
    const std::size_t title = out.find('\n', out.find("Ряд Фурье: "));
    return out.substr(title + 1, 7);
  }
  const std::size_t cos = out.find("* cos(" + std::to_string(k) + "pi*x/l)");
  if (!sine) return out.substr(cos - 7, 7);
  return out.substr(out.find("* sin(", cos) - 7, 7);
}

constexpr std::string_view kCsvHeader =
    "k,a,b,a_integral,b_integral,max_s_inside,rms_error,a_hex,b_hex,l,h,m,n,l_hex,h_hex";

class ExportTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::ofstream(dir_ / "read_back.py") << kReadBack;
  }
  std::vector<std::vector<std::string>> Read(const fs::path& file) {
    return ReadBack(dir_ / "read_back.py", file);
  }
};

TEST_F(ExportTest, CoefficientsReadBackAsListedWithTheirExactBits) {
  const SeriesSetup setup = testing::FilledSetup(1, 5);
  std::vector<std::vector<std::string>> formats;
  for (const char* name : {"series.csv", "series.json"}) {
    const fs::path file = dir_ / name;
    const ProcessResult run =
        RunProgram({"--display=none", "--export=" + file.string()}, "1\n5\nx");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::vector<std::string>> lines = Read(file);
    ASSERT_EQ(lines.size(), 7u) << name;
    ASSERT_EQ(lines[0].size(), 7u);
    EXPECT_EQ(Bits(lines[0][1]), 1.0) << "l";
    EXPECT_EQ(lines[0][1], lines[0][2]) << "l reads back to its bits";
    EXPECT_EQ(Bits(lines[0][3]), static_cast<double>(setup.h.value())) << "h";
    EXPECT_EQ(lines[0][3], lines[0][4]) << "h reads back to its bits";
    EXPECT_EQ(lines[0][5], "2000");
    EXPECT_EQ(lines[0][6], "5");
    for (int k = 0; k <= 5; ++k) {
      const std::vector<std::string>& row = lines[k + 1];
      ASSERT_EQ(row.size(), 10u) << name << " k " << k;
      EXPECT_EQ(row[0], std::to_string(k));
      EXPECT_EQ(Bits(row[2]), static_cast<double>(setup.a[k].value())) << "the Real's bits";
      EXPECT_EQ(row[1], row[2]) << "the decimal a reads back to the same bits";
      EXPECT_EQ(row[3], ListedField(run.out, k, false)) << name << " a_" << k;
      if (k > 0) {
        EXPECT_EQ(Bits(row[5]), static_cast<double>(setup.b[k].value()));
        EXPECT_EQ(row[4], row[5]);
        EXPECT_EQ(row[6], ListedField(run.out, k, true)) << name << " b_" << k;
      } else {
        EXPECT_EQ(row[4], "-") << "no b_0";
      }
      EXPECT_EQ(row[7], "closed") << name << " k " << k;
    }
    EXPECT_NEAR(std::stod(lines[1][9]), 1.0, 1e-9) << "S_0 is about 0 where |f| = 1";
    formats.insert(formats.end(), lines.begin(), lines.end());
  }
  // CSV and JSON hold the same numbers.
  EXPECT_TRUE(std::equal(formats.begin(), formats.begin() + 7, formats.begin() + 7));
}

TEST_F(ExportTest, OnStandardOutputAfterTheTranscriptWithTheGibbsOvershoot) {
  const ProcessResult run = RunProgram({"--display=none", "--export=-"}, "1\n100\nx");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::size_t table = run.out.find("k,a,b,");
  ASSERT_NE(table, std::string::npos);
  EXPECT_EQ(run.out.rfind(testing::kDisplayPromptEnd, table),
            table - testing::kDisplayPromptEnd.size() - 1)
      << "the table follows the transcript";
  const fs::path file = dir_ / "out.csv";
  std::ofstream(file) << run.out.substr(table);
  const std::vector<std::vector<std::string>> lines = Read(file);
  ASSERT_EQ(lines.size(), 102u);
  ASSERT_GT(lines.back().size(), 8u);
  const double overshoot = std::stod(lines.back()[8]);
  EXPECT_GE(overshoot, 1.17);
  EXPECT_LE(overshoot, 1.19);
}

TEST_F(ExportTest, ABadNameIsAUsageErrorBeforeTheDialogue) {
  const fs::path target = dir_ / "target.csv";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, dir_ / "link.csv");
  fs::create_directory(dir_ / "folder.csv");
  const std::vector<std::string> bad = {
      "series.txt",
      "series",
      "series.csv.bak",
      "",
      (dir_ / "link.csv").string(),  // a symbolic link is not followed
      (dir_ / "missing" / "series.csv").string(),
      (dir_ / "folder.csv").string(),
  };
  for (const std::string& name : bad) {
    const ProcessResult run = RunProgram({"--export=" + name}, "1\n5\n1");
    EXPECT_EQ(run.exit_code, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err.rfind("fourier: ", 0), 0u) << run.err;
  }
  EXPECT_EQ(Contents(target), "kept");
}

// Everything in the directory, by name.
std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(ExportTest, AFileThatCannotBeUsedIsNamedForWhatItIs) {
  const fs::path fifo = dir_ / "fifo.csv";  // nobody reads it: opened, it would say ENXIO
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(dir_ / "elsewhere.csv", dir_ / "link.csv");
  fs::create_directory(dir_ / "folder.json");
  const std::pair<fs::path, std::string> cases[] = {
      {fifo, "it is a FIFO, not a regular file"},
      {dir_ / "link.csv", "it is a symbolic link, not a regular file"},
      {dir_ / "folder.json", "it is a directory, not a regular file"},
      {dir_ / "missing" / "series.csv", "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    const ProcessResult run = RunProgram({"--export=" + path.string()}, "1\n5\n1");
    EXPECT_EQ(run.exit_code, 2) << path;
    EXPECT_EQ(run.out, "") << path;
    EXPECT_EQ(run.err,
              "fourier: cannot create the export file '" + path.string() + "': " + reason + "\n");
  }
  EXPECT_EQ(Entries(dir_),
            (std::set<std::string>{"fifo.csv", "folder.json", "link.csv", "read_back.py"}));
}

// The file is replaced only by a complete table: a write that fails (here beyond a file size
// limit, as on a full disk) or a run that ends before the listing leaves the previous file whole,
// or none, and nothing half-written beside it.
TEST_F(ExportTest, AFailedOrUnfinishedRunLeavesThePreviousFile) {
  struct Case {
    const char* name;
    std::string input;
    long file_size_limit;
    int exit_code;
    std::string message;  // the start of standard error
  };
  const Case cases[] = {
      {"a file size limit below the table's size", "1\n100\nx", 4096, 4,
       "fourier: cannot write the export file '"},
      {"the input ends before n", "1\n", -1, 3, ""},
      {"a number in an invalid format", "1,5\n", -1, 106, ""},
  };
  for (const Case& c : cases) {
    for (const bool previous : {true, false}) {
      const fs::path file = dir_ / "series.csv";
      fs::remove(file);
      if (previous) std::ofstream(file) << "the previous table\n";
      testing::ChildSetup setup;
      setup.file_size_limit = c.file_size_limit;
      const ProcessResult run =
          testing::RunProgramWith({"--display=none", "--export=" + file.string()}, c.input, setup);
      EXPECT_EQ(run.exit_code, c.exit_code) << c.name;
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
      if (c.exit_code == 4) {
        EXPECT_NE(run.err.find("': File too large\n"), std::string::npos) << run.err;
      }
      const std::set<std::string> left = previous
                                             ? std::set<std::string>{"read_back.py", "series.csv"}
                                             : std::set<std::string>{"read_back.py"};
      EXPECT_EQ(Entries(dir_), left) << c.name;
      if (previous) {
        EXPECT_EQ(Contents(file), "the previous table\n") << c.name;
      }
    }
  }
  // A complete table replaces the previous one, and only the table is left.
  const fs::path file = dir_ / "series.csv";
  const ProcessResult run = RunProgram({"--display=none", "--export=" + file.string()}, "1\n2\nx");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Contents(file).rfind("k,a,b,", 0), 0u);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"read_back.py", "series.csv"}));
}

// A signal that ends the program during the dialogue removes the table begun beside the file.
TEST_F(ExportTest, ASignalDuringTheDialogueLeavesThePreviousFileAlone) {
  const fs::path file = dir_ / "series.json";
  std::ofstream(file) << "the previous table\n";
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    const testing::PtyResult run = testing::RunInPty(
        {"--display=none", "--export=" + file.string()},
        {{testing::kIntervalPromptEnd, "1\r"}, {testing::kHarmonicsPromptEnd, "", signal_number}});
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 128 + signal_number);
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"read_back.py", "series.json"}));
    EXPECT_EQ(Contents(file), "the previous table\n");
  }
}

// A closed standard descriptor is opened on /dev/null first: no file the program opens gets its
// number, so neither the transcript nor a note on standard error lands in the table.
TEST_F(ExportTest, AClosedStandardDescriptorNeverBecomesTheExportFile) {
  struct Case {
    int closed;
    std::vector<std::string> environment;
    int exit_code;
  };
  const Case cases[] = {
      {0, {}, 3},  // no input: the run ends before the listing
      {1, {}, 0},
      {2, {"FOURIER_LOCALEDIR=/nonexistent"}, 0},  // the note on the catalogue goes nowhere
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "c.csv";
    fs::remove(file);
    testing::ChildSetup setup;
    setup.closed_descriptor = c.closed;
    const ProcessResult run =
        testing::RunProgramWith({"--lang=en", "--display=none", "--export=" + file.string()},
                                "1\n5\nx", setup, c.environment);
    EXPECT_EQ(run.exit_code, c.exit_code) << "descriptor " << c.closed << " closed: " << run.err;
    if (c.closed == 0) {
      EXPECT_EQ(run.err, "fourier: standard input ended while a number was awaited\n");
      EXPECT_EQ(Entries(dir_), std::set<std::string>{"read_back.py"}) << "no table begun";
      continue;
    }
    const std::string table = Contents(file);
    EXPECT_EQ(table.substr(0, table.find('\n')), std::string(kCsvHeader))
        << "descriptor " << c.closed << " closed";
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 7) << "the header and k = 0 ... 5";
    EXPECT_EQ(run.out.empty(), c.closed == 1) << "the transcript where it belongs";
  }
}

}  // namespace
}  // namespace fourier
