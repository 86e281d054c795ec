// The built program with --function: each function's listing against the sums of the series
// computed here, its curve at the pixel rows its formula gives in every picture, fitted or not,
// and the export naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/sine_cosine.hpp"
#include "helpers.hpp"
#include "png_reader.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;

const char* const kFunctions[] = {"step", "sawtooth", "triangle", "pulse", "parabola"};

// The stored real: a 40-bit significand, ties away from zero (the range is never left here).
long double Store(long double x) {
  if (x == 0) return 0;
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);
  return std::ldexp(std::round(std::ldexp(fraction, 40)), exponent - 40);
}

// Each formula in its order of evaluation, in extended precision, stored.
long double F(const std::string& name, long double x, long double l) {
  if (name == "step") return x < 0 ? -1 : 1;
  if (name == "sawtooth") return Store(x / l);
  if (name == "triangle") return Store(1 - (2 * std::fabs(x)) / l);
  if (name == "pulse") return std::fabs(x) < l / 2 ? 1 : -1;
  return Store((x / l) * (x / l));
}

// The grid of the series: h = 0.001 stored, m = Round(2l / h), x_i = -l + i h.
struct Grid {
  long double l, h;
  long long m;
  explicit Grid(long double typed)
      : l(Store(typed)), h(Store(0.001L)), m(std::llround((l * 2) / h)) {}
  long double X(long long i) const { return -l + static_cast<long double>(i) * h; }
};

// The listing's lines of the series as the rectangle sums give them, with pi = 3.1416: the
// constant term's sum of (f (h 0.5)) / l, a_k's and b_k's of ((f h) t) / l over x_1 ... x_m,
// rounded to the stored real after each term, and each printed with two decimals in 7 columns.
// The sine and cosine are the program's (of the angle as a double): the sign of a coefficient
// that prints as zero is the sign of a sum of rounding errors, which another sine can change
// (the pulse's a_12 for l = 2.5 with sinl's).
std::vector<std::string> ReferenceListing(const std::string& name, long double typed, int n) {
  const Grid grid(typed);
  std::vector<long double> f(static_cast<std::size_t>(grid.m) + 1);
  for (long long i = 1; i <= grid.m; ++i) f[i] = F(name, Store(grid.X(i)), grid.l);
  long double a0 = 0;
  for (long long i = 1; i <= grid.m; ++i) a0 = Store(a0 + (f[i] * (grid.h * 0.5L)) / grid.l);
  char line[128];
  std::snprintf(line, sizeof line, "%7.2Lf +  ", a0);
  std::vector<std::string> lines = {line};
  for (int k = 1; k <= n; ++k) {
    long double a = 0, b = 0;
    for (long long i = 1; i <= grid.m; ++i) {
      const long double angle = ((k * 3.1416L) * grid.X(i)) / grid.l;
      const DoubleSineCosine t = SineCosineOf(static_cast<double>(angle));
      a = Store(a + ((f[i] * grid.h) * t.cos) / grid.l);
      b = Store(b + ((f[i] * grid.h) * t.sin) / grid.l);
    }
    std::snprintf(line, sizeof line, "%7.2Lf* cos(%dpi*x/l)%7.2Lf* sin(%dpi*x/l)", a, k, b, k);
    lines.emplace_back(line);
  }
  return lines;
}

// The listing's lines after "Fourier series: ", up to the question.
std::vector<std::string> ListedLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = out.find("Fourier series: \n");
  if (at == std::string::npos) return lines;
  at = out.find('\n', at) + 1;
  for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = out.substr(at, end - at);
    if (line.rfind("Draw the graphs?", 0) == 0) break;
    lines.push_back(line);
  }
  return lines;
}

TEST(Functions, ListingsAreTheSeriesSumsOfEachFunction) {
  struct Case {
    const char* l;
    long double value;
    int n;
  };
  for (const char* name : kFunctions) {
    for (const Case& c : {Case{"1", 1, 7}, Case{"2.5", 2.5L, 20}}) {
      const ProcessResult run =
          RunProgram({"--display=none", "--lang=en", std::string("--function=") + name},
                     std::string(c.l) + "\n" + std::to_string(c.n) + "\nq");
      EXPECT_EQ(run.exit_code, 0) << name;
      EXPECT_EQ(ListedLines(run.out), ReferenceListing(name, c.value, c.n))
          << name << " l = " << c.l << " n = " << c.n;
    }
  }
}

// Without --function the program is the step's, and FOURIER_FUNCTION chooses as the option does.
TEST(Functions, TheStepByDefaultAndTheVariableAsTheOption) {
  const std::string typed = "2.5\n20\nq";
  const ProcessResult plain = RunProgram({"--display=none"}, typed);
  const ProcessResult step = RunProgram({"--display=none", "--function=step"}, typed);
  const ProcessResult pulse = RunProgram({"--display=none", "--function=pulse"}, typed);
  const ProcessResult variable = RunProgram({"--display=none"}, typed, {"FOURIER_FUNCTION=pulse"});
  const ProcessResult overridden =
      RunProgram({"--display=none", "--function=step"}, typed, {"FOURIER_FUNCTION=pulse"});
  EXPECT_EQ(step.out, plain.out);
  EXPECT_NE(pulse.out, plain.out);
  EXPECT_EQ(variable.out, pulse.out);
  EXPECT_EQ(overridden.out, plain.out);
  const ProcessResult unknown = RunProgram({"--function=square"}, typed);
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("unknown function 'square' (step, sawtooth, triangle, pulse or "
                             "parabola)"),
            std::string::npos)
      << unknown.err;
}

// A picture's world-to-pixel scale: the fixed one (90 and 80 pixels a unit, the origin at
// (300, 200)) or the one fitted to (-|l|, |l|) and -1.5 ... 1.5.
struct Scale {
  long double across, up;
  long long x0, y0;
  long long Column(long double x) const { return x0 + std::llround(across * x); }
  long long Row(long double y) const { return y0 - std::llround(up * y); }
};
constexpr Scale kFixed{90, 80, 300, 200};
Scale Fitted(long double l) {
  return {320.0L / std::fabs(l), 175.0L / 1.5L, 320, 175};
}

class FunctionPictures : public testing::TempDirTest {
 protected:
  // Checks the function's curve in a picture: at every grid point on the screen the pixel of
  // its value is white, or yellow where a partial sum passed over it; with `only_curve`, no
  // other white pixel stands off the axes and their labels outside the rows that the curve's
  // points in its column and the two beside span.
  void ExpectCurve(const std::string& picture_name, const std::string& name, long double typed,
                   const Scale& scale, bool only_curve) {
    const testing::PngPicture picture = ReadPng(Saved(picture_name));
    ASSERT_EQ(picture.width, 640) << picture_name;
    const Grid grid(typed);
    std::vector<long long> lowest(640, 1 << 20), highest(640, -(1 << 20));
    int on_screen = 0;
    for (long long i = 0; i <= grid.m; ++i) {
      const long double x = Store(grid.X(i));
      const long long column = scale.Column(x), row = scale.Row(F(name, x, grid.l));
      if (column < 0 || column >= 640) continue;
      ASSERT_TRUE(row >= 0 && row < 350)
          << name << " " << picture_name << " off the screen at " << static_cast<double>(x);
      ++on_screen;
      const int colour = picture.At(static_cast<int>(column), static_cast<int>(row));
      EXPECT_TRUE(colour == 15 || colour == 14)
          << name << " " << picture_name << ": colour " << colour << " at (" << column << ", "
          << row << ") for x = " << static_cast<double>(x);
      for (long long c = std::max(column - 1, 0LL); c <= std::min(column + 1, 639LL); ++c) {
        lowest[c] = std::min(lowest[c], row);
        highest[c] = std::max(highest[c], row);
      }
    }
    EXPECT_GT(on_screen, 100) << name << " " << picture_name;
    if (!only_curve) return;
    for (int x = 0; x < 640; ++x) {
      for (int y = 0; y < 350; ++y) {
        if (picture.At(x, y) != 15 || y == 200 || x == 300) continue;  // the axes
        if ((x >= 390 && x < 398 && y >= 205 && y < 213) ||
            (x >= 305 && x < 313 && y >= 120 && y < 128)) {
          continue;  // the labels "1"
        }
        EXPECT_TRUE(y >= lowest[x] && y <= highest[x])
            << name << " " << picture_name << ": white at (" << x << ", " << y << ")";
      }
    }
  }
};

TEST_F(FunctionPictures, TheCurveStandsWhereItsFormulaPutsIt) {
  for (const char* name : kFunctions) {
    const std::string option = std::string("--function=") + name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    ProcessResult run =
        RunProgram({"--display=none", "--save-pictures=" + dir_.string(), option}, "1\n7\n1");
    ASSERT_EQ(run.exit_code, 0) << name;
    ExpectCurve("all", name, 1, kFixed, true);
    run = RunProgram({"--display=none", "--save-pictures=" + dir_.string(), option}, "1\n7\n2");
    ASSERT_EQ(run.exit_code, 0) << name;
    for (int k = 0; k <= 7; ++k) ExpectCurve(std::to_string(k), name, 1, kFixed, true);
    // Fitted, the curve stays in view on any interval.
    for (const char* l : {"1", "2.5", "0.3"}) {
      run = RunProgram({"--display=none", "--fit", "--save-pictures=" + dir_.string(), option},
                       std::string(l) + "\n7\n1");
      ASSERT_EQ(run.exit_code, 0) << name;
      ExpectCurve("all", name, std::stold(l), Fitted(Store(std::stold(l))), false);
    }
  }
}

TEST(Functions, TheExportNamesTheFunctionOnlyWhenOneIsChosen) {
  const std::string typed = "1\n2\nq";
  const ProcessResult plain = RunProgram({"--display=none", "--export=-"}, typed);
  const ProcessResult named =
      RunProgram({"--display=none", "--export=-", "--function=triangle"}, typed);
  const ProcessResult variable =
      RunProgram({"--display=none", "--export=-"}, typed, {"FOURIER_FUNCTION=triangle"});
  ASSERT_EQ(named.exit_code, 0);
  EXPECT_EQ(plain.out.find("function"), std::string::npos);
  const std::size_t header = named.out.find("k,a,b,");
  ASSERT_NE(header, std::string::npos);
  const std::string header_line = named.out.substr(header, named.out.find('\n', header) - header);
  EXPECT_TRUE(header_line.ends_with(",l_hex,h_hex,function")) << header_line;
  EXPECT_NE(named.out.find(",triangle\n"), std::string::npos);
  EXPECT_EQ(variable.out, named.out);
}

}  // namespace
}  // namespace fourier
