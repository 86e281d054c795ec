// Floods of input end the program or keep it waiting as documented, in bounded memory and
// without busy waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "process.hpp"

namespace fourier {
namespace {

using testing::Child;
using testing::ChildSetup;
using testing::ProcessResult;
using testing::RunProgramWith;

ChildSetup Measured() {
  ChildSetup setup;
  setup.measure_memory = true;
  return setup;
}
const ChildSetup kMeasured = Measured();

// What a plain run needs: the floods may need little more than that.
long BaselineMemoryKb() {
  static const long baseline = RunProgramWith({}, "1\n1\n", kMeasured).peak_memory_kb;
  return baseline;
}
constexpr long kMoreMemoryAllowedKb = 32 * 1024;

TEST(Floods, TenMegabytesOfRandomBytes) {
  std::mt19937 random(20261222);
  std::string bytes(10 * 1024 * 1024, '\0');
  std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random()); });
  for (const bool with_a_number_first : {false, true}) {
    const std::string input = (with_a_number_first ? "1\n3\n" : "") + bytes;
    const ProcessResult run = RunProgramWith({"--display=none"}, input, kMeasured);
    const int documented[] = {0, 3, 106, 205, 207, 255};
    EXPECT_NE(std::find(std::begin(documented), std::end(documented), run.exit_code),
              std::end(documented))
        << run.exit_code;
    EXPECT_LT(run.peak_memory_kb, BaselineMemoryKb() + kMoreMemoryAllowedKb);
  }
}

TEST(Floods, MillionCharacterLineWithoutALineEndWaitsWithoutSpinning) {
  // The line keeps its first 126 characters and waits for Enter; the input stays open a while.
  Child child({}, std::string(1000000, '7'), {}, 1500, kMeasured);
  const ProcessResult run = child.Wait();
  // At the end of input the line is taken as it is: 126 sevens, too large to store.
  EXPECT_EQ(run.exit_code, 205);
  EXPECT_NE(run.out.find(std::string(80, '7') + "\n" + std::string(46, '7') + "\n"),
            std::string::npos);
  EXPECT_LT(run.cpu_seconds, 1.0) << "waited 1.5 s for the rest of the line";
  EXPECT_LT(run.peak_memory_kb, BaselineMemoryKb() + kMoreMemoryAllowedKb);
}

TEST(Floods, TenThousandEmptyLines) {
  const ProcessResult run = RunProgramWith({}, std::string(10000, '\n'), kMeasured);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 10001);  // the prompt's, and each
  EXPECT_LT(run.peak_memory_kb, BaselineMemoryKb() + kMoreMemoryAllowedKb);
}

TEST(Floods, WaitingForAKeyDoesNotSpin) {
  Child child({}, "1\n1\n", {}, 1500);  // then nothing until the input closes
  const ProcessResult run = child.Wait();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(run.cpu_seconds, 0.5);
}

// The pictures fitted to a long interval have every grid point on the screen: millions of them,
// hundreds of millions at l = 100000. Their curves are kept per pixel column, not per point.
TEST(LongIntervals, FittedPicturesNeedLittleMemory) {
  struct Case {
    const char* input;  // l, n and the mode
    bool fit;
  };
  constexpr long kLimitKb = 100 * 1024;
  for (const Case& c :
       {Case{"2000\n20\n1\n", true}, Case{"100000\n1\n1\n", true}, Case{"1000\n100\n1\n", false}}) {
    std::vector<std::string> arguments = {"--display=none"};
    if (c.fit) arguments.push_back("--fit");
    Child child(arguments, c.input, {}, 0, kMeasured);
    const ProcessResult run = child.Wait(900000);  // the listing alone is 200 million points
    EXPECT_EQ(run.exit_code, 0) << c.input;
    EXPECT_GT(run.peak_memory_kb, 0) << c.input;
    EXPECT_LT(run.peak_memory_kb, kLimitKb) << c.input << (c.fit ? " with --fit" : "");
  }
}

// The launcher's figure is the program's own: a test that holds much memory itself does not
// lend it to its child, and a measured run reports a figure at all.
TEST(Floods, PeakMemoryIsTheProgramsOwn) {
  const std::string ballast(64 * 1024 * 1024, 'x');     // resident in the test, not the program
  asm volatile("" : : "r"(ballast.data()) : "memory");  // written, whatever the optimiser sees
  const ProcessResult run = RunProgramWith({}, "1\n1\n", kMeasured);
  EXPECT_GT(run.peak_memory_kb, 0);
  EXPECT_LT(run.peak_memory_kb, BaselineMemoryKb() + 16 * 1024);
}

}  // namespace
}  // namespace fourier
