// The export table in process: the CSV columns and digits of a series worked out by hand, JSON
// that a strict reader takes for every kind of series, and the names that choose the format.
#include "console/export.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/accuracy.hpp"
#include "series_fixture.hpp"

namespace fourier {
namespace {

// A series small enough to follow by hand: l = 2 and h = 0.5 give the grid -1.5, -1, ..., 2
// (f = -1 at its first three points), and a_0 = 0.5 makes S_0 - f = 1.5 there and -0.5 at the
// other five: the root mean square is exactly 1, and the highest S_0 inside (0, 2) is 0.5.
SeriesSetup HandMadeSetup() {
  SeriesSetup setup;
  setup.l = Real::Store(2.0L);
  setup.h = Real::Store(0.5L);
  setup.m = 8;
  setup.n = 1;
  setup.a[0] = Real::Store(0.5L);
  setup.a[1] = Real::Store(-0.25L);
  setup.b[1] = Real::Store(1.0L + 7.0L * 0x1p-39L);  // the 40th significant bit set
  return setup;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

// The format of that suffix, from the table of formats.
const ExportFormat& Format(std::string_view suffix) {
  for (const ExportFormat& format : ExportFormats()) {
    if (format.suffix == suffix) return format;
  }
  ADD_FAILURE() << "no format " << suffix;
  return ExportFormats().front();
}

const ExportFormat& Csv() {
  return Format(".csv");
}
const ExportFormat& Json() {
  return Format(".json");
}

constexpr const char* kHeader =
    "k,a,b,a_integral,b_integral,max_s_inside,rms_error,a_hex,b_hex,l,h,m,n,l_hex,h_hex";

TEST(ExportText, CsvHeaderAndTheDigitsOfEveryColumn) {
  const SeriesSetup setup = HandMadeSetup();
  const std::vector<std::string> lines = Split(ExportText(setup, Csv()), '\n');
  ASSERT_EQ(lines.size(), 4u) << "a header, two orders, and the text ends with a line end";
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines[1], "0,0.5,,0,,0.5,1,0x1p-1,,2,0.5,8,1,0x1p+1,0x1p-1");
  EXPECT_EQ(lines[3], "");

  // Order 1: the coefficients in 17 significant digits and in their exact bits; the integrals
  // and the accuracy read back to the values the analysis gives.
  const std::vector<std::string> row = Split(lines[2], ',');
  ASSERT_EQ(row.size(), 15u) << lines[2];
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[1], "-0.25");
  EXPECT_EQ(row[2], "1.0000000000127329");
  EXPECT_EQ(row[3], "0");
  const double b_integral = 2 * (1 - std::cos(3.1416)) / 3.1416;
  EXPECT_NEAR(std::strtod(row[4].c_str(), nullptr), b_integral, 1e-15) << row[4];
  const OrderAccuracy accuracy = Accuracy(setup, 1)[1];
  EXPECT_EQ(std::strtod(row[5].c_str(), nullptr), static_cast<double>(*accuracy.largest_inside));
  EXPECT_EQ(std::strtod(row[6].c_str(), nullptr), static_cast<double>(*accuracy.rms_error));
  EXPECT_EQ(row[7], "-0x1p-2");
  EXPECT_EQ(row[8], "0x1.000000000ep+0");
  EXPECT_EQ(lines[2].substr(lines[2].find(",2,0.5,")), ",2,0.5,8,1,0x1p+1,0x1p-1")
      << "the setup on every row";
}

TEST(ExportText, JsonHoldsTheSameNumbersAsTheCsv) {
  const SeriesSetup setup = HandMadeSetup();
  const std::vector<std::string> csv = Split(ExportText(setup, Csv()), '\n');
  ASSERT_EQ(csv.size(), 4u);
  const std::vector<std::string> order_1 = Split(csv[2], ',');
  ASSERT_EQ(order_1.size(), 15u);
  const std::string expected =
      "{\n"
      "  \"l\": 2,\n"
      "  \"h\": 0.5,\n"
      "  \"m\": 8,\n"
      "  \"n\": 1,\n"
      "  \"l_hex\": \"0x1p+1\",\n"
      "  \"h_hex\": \"0x1p-1\",\n"
      "  \"orders\": [\n"
      "    {\"k\": 0, \"a\": 0.5, \"b\": null, \"a_integral\": 0, \"b_integral\": null, "
      "\"max_s_inside\": 0.5, \"rms_error\": 1, \"a_hex\": \"0x1p-1\", \"b_hex\": null},\n"
      "    {\"k\": 1, \"a\": -0.25, \"b\": 1.0000000000127329, \"a_integral\": 0, "
      "\"b_integral\": " +
      order_1[4] + ", \"max_s_inside\": " + order_1[5] + ", \"rms_error\": " + order_1[6] +
      ", \"a_hex\": \"-0x1p-2\", \"b_hex\": \"0x1.000000000ep+0\"}\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(ExportText(setup, Json()), expected);
}

// With a function chosen by name, its name is the last setup column of every CSV row and a key
// of the JSON object before the orders; the integrals are that function's.
TEST(ExportText, AChosenFunctionIsNamedAndItsIntegralsWritten) {
  SeriesSetup setup = HandMadeSetup();
  setup.function = FindTargetFunction("parabola");
  const std::vector<std::string> csv = Split(ExportText(setup, Csv(), true), '\n');
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(csv[0], std::string(kHeader) + ",function");
  for (const std::size_t row : {1u, 2u}) {
    const std::vector<std::string> fields = Split(csv[row], ',');
    ASSERT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields.back(), "parabola");
  }
  // a0's integral is 1/3, a1's about -4 / pi^2 (pi as 3.1416 moves it by less than 1e-4).
  EXPECT_EQ(Split(csv[1], ',')[3], "0.33333333333333331");
  EXPECT_NEAR(std::stod(Split(csv[2], ',')[3]), -4 / (M_PI * M_PI), 1e-4);
  const std::string json = ExportText(setup, Json(), true);
  EXPECT_NE(json.find("  \"h_hex\": \"0x1p-1\",\n  \"function\": \"parabola\",\n  \"orders\": ["),
            std::string::npos)
      << json;
  // Not named, the same table without the column.
  const std::string unnamed = ExportText(setup, Csv());
  EXPECT_EQ(Split(unnamed, '\n')[0], kHeader);
  EXPECT_EQ(unnamed.find("parabola"), std::string::npos);
}

// Python's JSON reader, strict (no NaN or Infinity): prints the number of orders and the
// names of the first order's null values.
constexpr const char* kStrictJson = R"(import json, sys
def refuse(name):
    raise ValueError('not JSON: ' + name)
with open(sys.argv[1]) as f:
    doc = json.load(f, parse_constant=refuse)
first = doc['orders'][0]
print(len(doc['orders']), ','.join(sorted(k for k, v in first.items() if v is None)))
)";

std::string ReadWithPython(const std::string& script, const std::string& json) {
  std::string folder = (std::filesystem::temp_directory_path() / "fourier-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return "no temporary folder";
  std::ofstream(folder + "/read.py") << script;
  std::ofstream(folder + "/table.json") << json;
  const std::string command = "python3 " + folder + "/read.py " + folder + "/table.json 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    out += buffer.data();
  }
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  std::filesystem::remove_all(folder);
  return status == 0 ? out : "python3 failed: " + out;
}

TEST(ExportText, EverySeriesIsStrictJsonAndCsvOfEvenRows) {
  struct Case {
    Extended l;
    std::int16_t n;
    std::string orders_and_nulls;  // of the first order
  };
  const Case cases[] = {
      {1, 5, "6 b,b_hex,b_integral\n"},
      {1, 0, "1 b,b_hex,b_integral\n"},
      {1, -3, "1 b,b_hex,b_integral\n"},  // no orders above the constant term
      {16.38L, 20, "21 b,b_hex,b_integral\n"},
      {-1, 2, "3 b,b_hex,b_integral,max_s_inside,rms_error\n"},  // no grid points
      {0, 3, "4 a_integral,b,b_hex,b_integral,max_s_inside,rms_error\n"},
  };
  for (const Case& c : cases) {
    const SeriesSetup setup = testing::FilledSetup(c.l, c.n);
    const std::string name =
        "l = " + std::to_string(static_cast<double>(c.l)) + ", n = " + std::to_string(c.n);
    EXPECT_EQ(ReadWithPython(kStrictJson, ExportText(setup, Json())), c.orders_and_nulls) << name;
    const std::vector<std::string> lines = Split(ExportText(setup, Csv()), '\n');
    ASSERT_GE(lines.size(), 2u) << name;
    EXPECT_EQ(lines[0], kHeader) << name;
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(std::max<int>(c.n, 0)) + 3) << name;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      EXPECT_EQ(Split(lines[i], ',').size(), 15u) << name << ": " << lines[i];
    }
  }
}

// Python's JSON reader: every name of the document, its orders' and the setup's, sorted.
constexpr const char* kJsonNames = R"(import json, sys
with open(sys.argv[1]) as f:
    doc = json.load(f)
names = {name for name in doc if name != 'orders'}
for order in doc['orders']:
    names |= set(order)
print(','.join(sorted(names)))
)";

// The README promises one set of names: the JSON holds the CSV's columns, no more and no fewer.
TEST(ExportText, JsonAndCsvHaveTheSameNames) {
  for (const SeriesSetup& setup : {HandMadeSetup(), testing::FilledSetup(1, 3)}) {
    std::vector<std::string> columns = Split(kHeader, ',');
    std::sort(columns.begin(), columns.end());
    std::string sorted;
    for (const std::string& column : columns) sorted += (sorted.empty() ? "" : ",") + column;
    EXPECT_EQ(Split(ExportText(setup, Csv()), '\n').front(), kHeader);
    EXPECT_EQ(ReadWithPython(kJsonNames, ExportText(setup, Json())), sorted + "\n");
  }
}

TEST(ParseExportTarget, TheEndOfTheNameChoosesTheFormat) {
  struct Case {
    std::string name;
    bool accepted;
    const char* suffix;  // of the format chosen
  };
  const Case cases[] = {
      {"series.csv", true, ".csv"},
      {"SERIES.CSV", true, ".csv"},
      {"a/b.JsOn", true, ".json"},
      {"-", true, ".csv"},
      {".csv", true, ".csv"},
      {"series.txt", false, nullptr},
      {"series.csv.bak", false, nullptr},
      {"series", false, nullptr},
      {"csv", false, nullptr},
      {"", false, nullptr},
      {"--", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<ExportTarget> target = ParseExportTarget(c.name, error);
    ASSERT_EQ(target.has_value(), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(target->path, c.name);
      ASSERT_NE(target->format, nullptr) << c.name;
      EXPECT_EQ(target->format->suffix, c.suffix) << c.name;
      EXPECT_EQ(target->to_standard_output(), c.name == "-");
    } else {
      EXPECT_EQ(error, "the export file '" + c.name +
                           "' must end in .csv or .json (or be - for standard output)");
    }
  }
}

}  // namespace
}  // namespace fourier
