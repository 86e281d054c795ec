// The export of the numbers behind the pictures, run as the built program: CSV and JSON files
// that read back to the listed digits and the exact bits, the table on standard output, and the
// names refused before the dialogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    const std::size_t title = out.find("\n", out.find("Ряд Фурье: "));
    return out.substr(title + 1, 7);
  }
  const std::size_t cos = out.find("* cos(" + std::to_string(k) + "pi*x/l)");
  if (!sine) return out.substr(cos - 7, 7);
  return out.substr(out.find("* sin(", cos) - 7, 7);
}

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

}  // namespace
}  // namespace fourier
