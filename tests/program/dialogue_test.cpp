// The whole dialogue of the built program, run through pipes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "helpers.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::Child;
using testing::ChildSetup;
using testing::ProcessResult;
using testing::RunProgram;
using testing::RunProgramWith;

const std::string kAskInterval = "Задайте интервал (-l,l). Введите число l. \n";
const std::string kAskHarmonics =
    "Введите количество приближений функции рядами Фурье, число от 1 до 100 . \n";
const std::string kTitle = "Ряд Фурье: \n";
const std::string kAskDisplay =
    "Нарисовать графики? Нажмите 1 если все одновременно,\n"
    " и 2 если поочерёдно, а для выхода из прогр любую клавишу. \n";

TEST(Dialogue, UnitIntervalWithThreeHarmonicsByteForByte) {
  const ProcessResult run = RunProgram({}, "1\n3\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kAskInterval + "1\n" + kAskHarmonics + "3\n" + kTitle +
                         "   0.00 +  \n"
                         "  -0.00* cos(1pi*x/l)   1.27* sin(1pi*x/l)\n"
                         "   0.00* cos(2pi*x/l)   0.00* sin(2pi*x/l)\n"
                         "  -0.00* cos(3pi*x/l)   0.42* sin(3pi*x/l)\n" +
                         kAskDisplay);
}

// The listing's lines between the title and the display prompt.
std::vector<std::string> Listing(const std::string& out) {
  const std::size_t start = out.find(kTitle);
  const std::size_t end = out.find(kAskDisplay);
  if (start == std::string::npos || end == std::string::npos) return {};
  std::vector<std::string> lines;
  std::size_t at = start + kTitle.size();
  while (at < end) {
    const std::size_t line_end = out.find('\n', at);
    lines.push_back(out.substr(at, line_end - at));
    at = line_end + 1;
  }
  return lines;
}

TEST(Dialogue, InputsShapeTheListing) {
  struct Case {
    const char* name;
    std::string input;
    std::size_t harmonics;       // lines after the constant term
    std::string first_harmonic;  // empty: none expected
  };
  const std::string unit_first = "  -0.00* cos(1pi*x/l)   1.27* sin(1pi*x/l)";
  const std::string zeros = "   0.00* cos(1pi*x/l)   0.00* sin(1pi*x/l)";
  const Case cases[] = {
      {"n = 0", "1\n0\n", 0, ""},
      {"n < 0", "1\n-5\n", 0, ""},
      {"n = 40000 keeps 16 bits: -25536", "1\n40000\n", 0, ""},
      {"n = 65539 keeps 16 bits: 3", "1\n65539\n", 3, unit_first},
      {"n = 150 is taken as 100", "1\n150\n", 100, unit_first},
      {"l = 0: no steps, all zeros", "0\n2\n", 2, zeros},
      {"l = -1: no steps, all zeros", "-1\n2\n", 2, zeros},
      {"l = 1e-4998 is stored as 0", "1e-4998\n2\n", 2, zeros},
      {"l = 1e-4999 underflows to 0 alike", "1e-4999\n2\n", 2, zeros},
      {"and so does a tinier one", "-1e-99999\n2\n", 2, zeros},
      {"only the first number of a line", "1 2 3\n2 9\n", 2, unit_first},
      {"empty lines are skipped", "\n\n  \n1\n\n1\n", 1, unit_first},
      {"a fraction without its zero", ".5\n1\n", 1, unit_first},
      {"a point with an exponent is 0", ".e5\n2\n", 2, zeros},
      {"the largest exponent is read", "0e4998\n2\n", 2, zeros},
      {"an exponent", "1e0\n1\n", 1, unit_first},
      {"hexadecimal n", "1\n$A\n", 10, unit_first},
      {"CR LF line ends", "1\r\n2\r\n", 2, unit_first},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunProgram({}, c.input);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    const std::vector<std::string> listing = Listing(run.out);
    ASSERT_EQ(listing.size(), c.harmonics + 1) << c.name << "\n" << run.out;
    EXPECT_EQ(listing[0], "   0.00 +  ") << c.name;
    if (!c.first_harmonic.empty()) {
      EXPECT_EQ(listing[1], c.first_harmonic) << c.name;
    }
  }
}

TEST(Dialogue, HundredthHarmonicIsTheLast) {
  const ProcessResult run = RunProgram({}, "1\n150\n");
  const std::vector<std::string> listing = Listing(run.out);
  ASSERT_EQ(listing.size(), 101u);
  EXPECT_NE(listing.back().find("cos(100pi*x/l)"), std::string::npos) << listing.back();
}

// The error number of a last line "Runtime error NNN at XXXX:XXXX.".
std::optional<int> ReportedError(const std::string& out) {
  const std::string prefix = "Runtime error ";
  const std::size_t at = out.rfind(prefix);
  if (at == std::string::npos) return std::nullopt;
  const std::string line = out.substr(at + prefix.size());  // "NNN at XXXX:XXXX.\n"
  if (line.size() != 18 || line.substr(3, 4) != " at " || line[11] != ':' ||
      line.substr(16) != ".\n") {
    return std::nullopt;
  }
  for (const int i : {0, 1, 2}) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return std::nullopt;
  }
  for (const int i : {7, 8, 9, 10, 12, 13, 14, 15}) {
    const char c = line[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return std::nullopt;
  }
  return std::stoi(line.substr(0, 3));
}

TEST(Dialogue, FatalInputsEndWithTheirReport) {
  struct Case {
    const char* name;
    std::string input;
    int code;
  };
  const Case cases[] = {
      {"comma", "1,5\n", 106},
      {"letters", "abc\n", 106},
      {"exponent beyond range", "1e5000\n", 106},
      {"an exponent one beyond the largest, even of zero", "0e4999\n", 106},
      {"n beyond 32 bits", "1\n99999999999\n", 106},
      {"n as a real", "1\n2.5\n", 106},
      {"l too large to store", "2e38\n", 205},
      {"l too large to store, at the end of the extended range", "1.1e4932\n", 205},
      {"l beyond the extended range", "1.2e4932\n", 106},
      {"l whose step count cannot be formed", "1e38\n", 207},
      {"l just beyond the 32-bit step count", "2e6\n", 207},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunProgram({}, c.input);
    EXPECT_EQ(run.exit_code, c.code) << c.name;
    EXPECT_EQ(ReportedError(run.out), c.code) << c.name << "\n" << run.out;
    // The report follows the echo of the line that caused it.
    const std::string echoed = c.input.substr(c.input.rfind('\n', c.input.size() - 2) + 1);
    EXPECT_NE(run.out.find(echoed + "Runtime error"), std::string::npos) << c.name;
  }
}

TEST(Dialogue, EndOfInputWhileANumberIsAwaited) {
  for (const std::string input : {"", "\n\n", "1\n"}) {
    const ProcessResult run = RunProgram({}, input);
    EXPECT_EQ(run.exit_code, 3) << input;
    EXPECT_EQ(run.err, "fourier: standard input ended while a number was awaited\n");
    EXPECT_EQ(run.out.find("Runtime error"), std::string::npos);
  }
}

TEST(Dialogue, StandardOutputOnAFullDeviceIsAFailureOfItsOwn) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{}, "1\n1\n"},                       // the dialogue's first prompt
      {{"--display=none"}, "1\n2\n2\n\n"},  // and the pictures after it
  };
  testing::ChildSetup full;
  full.stdout_file = "/dev/full";
  for (const Case& c : cases) {
    const std::string name = c.arguments.empty() ? "the dialogue" : c.arguments[0];
    const ProcessResult run = testing::RunProgramWith(c.arguments, c.input, full);
    EXPECT_EQ(run.exit_code, 5) << name;
    EXPECT_EQ(run.err, "fourier: cannot write to standard output: No space left on device\n")
        << name;
  }
}

TEST(Dialogue, PartialLastLineIsTaken) {
  const ProcessResult run = RunProgram({}, "1\n2");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Listing(run.out).size(), 3u);
}

TEST(Dialogue, VariableEightySevenDeclaresTheHardware) {
  const ProcessResult absent = RunProgram({}, "1\n1\n", {"87=N"});
  EXPECT_EQ(absent.exit_code, 255);
  EXPECT_EQ(absent.out, "Numeric co-processor required\n");
  const ProcessResult present = RunProgram({}, "1\n1\n", {"87=Y"});
  EXPECT_EQ(present.exit_code, 0);
  EXPECT_EQ(Listing(present.out).size(), 2u);
}

TEST(Dialogue, CtrlCByteIsCtrlBreak) {
  const ProcessResult run = RunProgram({}, "1\n\x03");
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.out.substr(run.out.size() - 3), "^C\n");
}

// Standard output full (a pipe nobody reads) holds up the listing's next write, not a Ctrl-Break:
// the run ends with 255 at once, without the "^C" there is no room for.
TEST(Dialogue, CtrlBreakWhileStandardOutputIsFull) {
  ChildSetup setup;
  setup.stdout_unread = true;
  Child child({}, "1\n100\n", {}, 30000, setup);  // the listing is longer than the pipe holds
  const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // A page, but for what the next write does not fit into.
  while (child.UnreadOutput() < 4000 && std::chrono::steady_clock::now() < give_up_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(child.UnreadOutput(), 4000u) << "the pipe never filled";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the next write is under way
  const auto sent = std::chrono::steady_clock::now();
  kill(child.pid(), SIGINT);
  const ProcessResult run = child.Wait(10000);
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - sent;
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_LT(taken.count(), 1.0) << "from SIGINT to the end";
  EXPECT_EQ(run.err, "");
}

// Mode 2 through a pipe: once the input has ended nobody watches, and the pauses between the
// pictures (10 k ms after picture k: 8.2 s in all for n = 40) are left out.
TEST(Dialogue, PicturesOneByOneAfterTheEndOfInputGoByWithoutPauses) {
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult run = Child({"--display=none"}, "1\n40\n2").Wait(20000);
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(taken.count(), 2.0);
}

// The CSV of --export=- comes at the very end: a reader that has gone by then (here while the
// picture is computed) ends the run as for any other write, with 141 and nothing to say.
TEST(Dialogue, ExportToAReaderThatHasGoneIsAClosedOutput) {
  ChildSetup setup;
  setup.close_stdout_after = kAskDisplay;
  const ProcessResult run =
      RunProgramWith({"--display=none", "--fit", "--export=-"}, "1000\n20\n1", setup);
  EXPECT_EQ(run.exit_code, 141);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(kAskDisplay), std::string::npos) << "the listing came through";
}

TEST(Dialogue, OverlongCharactersAreNoKeysOfTheirOwn) {
  // An overlong Ctrl-C at the display prompt is a key without a code: the run just ends.
  const ProcessResult ctrl_c = RunProgram({}, "1\n1\n\xe0\x80\x83");
  EXPECT_EQ(ctrl_c.exit_code, 0);
  EXPECT_EQ(ctrl_c.out.find("^C"), std::string::npos);
  // An overlong "5" is no digit: the line holds no number.
  const ProcessResult five = RunProgram({}, "\xe0\x80\xb5\n");
  EXPECT_EQ(five.exit_code, 3);
}

// The address-space limits below leave no room for AddressSanitizer's shadow memory: those
// tests need a build without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs of l = 60, n = 7 and mode 1 (a long grid whose harmonics share their pieces among the
// threads, and a picture computed on them) under limits, compared with a run without any.
class ResourceLimits : public testing::TempDirTest {
 protected:
  ProcessResult Run(const ChildSetup& setup, const std::string& folder) {
    const std::filesystem::path pictures = dir_ / folder;
    std::filesystem::create_directory(pictures);
    // A run under a limit on processes may be another user's.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    std::filesystem::permissions(pictures, std::filesystem::perms::all);
    // The leak check at the end would need a thread of its own.
    return RunProgramWith({"--display=none", "--save-pictures=" + pictures.string()}, "60\n7\n1\n",
                          setup, {"ASAN_OPTIONS=detect_leaks=0"});
  }
  void ExpectAsWithoutLimits(const ProcessResult& limited, const std::string& folder,
                             const std::string& what) {
    if (!free_) {
      free_ = Run({}, "free");
      ASSERT_EQ(free_->exit_code, 0);
    }
    EXPECT_EQ(limited.exit_code, 0) << what << ": " << limited.err;
    EXPECT_EQ(limited.err, "") << what;
    EXPECT_EQ(limited.out, free_->out) << what;
    const std::string picture = FileBytes(dir_ / folder / "picture-all.png");
    EXPECT_FALSE(picture.empty()) << what;
    EXPECT_TRUE(picture == FileBytes(dir_ / "free" / "picture-all.png")) << what;
  }

  std::optional<ProcessResult> free_;
};

// With one process allowed the program can start no thread; with three, two.
// Whether a user other than the owner may reach and run the program (a run as root under a
// process limit is the user nobody's): every folder on its way must let others through.
bool OthersMayRunTheProgram() {
  for (std::filesystem::path at = std::filesystem::absolute(testing::ProgramPath());
       at != at.parent_path(); at = at.parent_path()) {
    const std::filesystem::perms perms = std::filesystem::status(at).permissions();
    if ((perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none) return false;
  }
  return true;
}

TEST_F(ResourceLimits, FewerThreadsOrNoneGiveTheSameListingAndPicture) {
  if (geteuid() == 0 && !OthersMayRunTheProgram()) {
    GTEST_SKIP() << "the program's folders keep the user nobody out";
  }
  for (const long limit : {1L, 3L}) {
    ChildSetup setup;
    setup.process_limit = limit;
    const std::string folder = "processes-" + std::to_string(limit);
    ExpectAsWithoutLimits(Run(setup, folder), folder, "at most " + std::to_string(limit));
  }
}

// About 100 MB of address space: room for the program, not for a thread stack per core.
TEST_F(ResourceLimits, SmallAddressSpaceGivesTheSameListingAndPicture) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs terabytes of address space";
  ChildSetup setup;
  setup.address_space_limit = 100000L * 1024;
  ExpectAsWithoutLimits(Run(setup, "address-space"), "address-space", "ulimit -v 100000");
}

// Below some megabytes there is no memory even for the calling thread alone: that is a code of
// its own with a line that says so (where the C library itself has room to run at all).
TEST(ResourceLimit, TooLittleMemoryEvenForOneThread) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs terabytes of address space";
  constexpr int kExitOutOfMemory = 7;
  int out_of_memory = 0, completed = 0;
  // Fine steps: the limits that leave too little memory are a band of a few hundred KB, a few MB
  // up (the program links its C++ run-time statically: no shared one takes room first).
  for (long kb = 1024; kb <= 32768 && completed == 0; kb += 32) {
    ChildSetup setup;
    setup.address_space_limit = kb * 1024;
    const ProcessResult run = RunProgramWith({"--display=none"}, "1\n3\n", setup);
    if (run.exit_code == kExitOutOfMemory) {
      ++out_of_memory;
      EXPECT_EQ(run.err, "fourier: too little memory for the run\n") << kb << " KB";
    }
    completed += run.exit_code == 0;
  }
  EXPECT_GT(out_of_memory, 0) << "no limit left too little memory for the run";
  EXPECT_EQ(completed, 1) << "the run completes under some limit below 32 MB";
}

// A KOI8-R locale made for the test in a folder of its own (few systems have one installed).
std::string MakeKoi8Locale(const std::filesystem::path& folder) {
  const std::string command =
      "localedef -i ru_RU -f KOI8-R '" + (folder / "ru_RU.KOI8-R").string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? "LOCPATH=" + folder.string() : std::string();
}

class DialogueLocale : public testing::TempDirTest {};

TEST_F(DialogueLocale, TextsFollowTheLocaleCodeset) {
  const ProcessResult ascii = RunProgram({}, "1\n0\n", {"LC_ALL=C"});
  EXPECT_EQ(ascii.out.substr(0, kAskInterval.size()), kAskInterval) << "C falls back to UTF-8";

  const std::string locale_path = MakeKoi8Locale(dir_);
  ASSERT_FALSE(locale_path.empty()) << "localedef could not make ru_RU.KOI8-R";
  const ProcessResult koi8 = RunProgram({}, "1\n0\n", {"LC_ALL=ru_RU.KOI8-R", locale_path});
  // "Задайте" in KOI8-R.
  EXPECT_EQ(koi8.out.substr(0, 7), "\xfa\xc1\xc4\xc1\xca\xd4\xc5");
}

}  // namespace
}  // namespace fourier
