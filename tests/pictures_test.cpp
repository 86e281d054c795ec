// The built program's pictures as PNG files, and its command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/png.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"

namespace fourier {
namespace {

using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;
namespace fs = std::filesystem;

class PicturesTest : public testing::TempDirTest {
 protected:
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
};

// The three answers are the interval 1, the highest order 5 and display mode 2, which saves one
// picture for each order from 0 to 5.
TEST_F(PicturesTest, OneByOneSavesEveryOrderUntilTheInputEnds) {
  // The last Enter never comes: the end of input ends each wait as Enter would.
  const ProcessResult run = RunProgram({"--save-pictures", dir_.string()}, "1\n5\n2");
  EXPECT_EQ(run.exit_code, 0);
  for (int k = 0; k <= 5; ++k) {
    const testing::PngPicture picture = ReadPng(File("picture-" + std::to_string(k) + ".png"));
    // A picture that could not be read has width 0, so these assertions stop the test before it
    // reaches into an empty palette or pixel array.
    ASSERT_EQ(picture.width, kScreenWidth) << k;
    ASSERT_EQ(picture.height, kScreenHeight) << k;
    ASSERT_EQ(picture.palette.size(), 16u);
    // The pixel checks below compare palette indices, which stand for the right colours only if
    // the saved palette matches entry by entry.
    for (int i = 0; i < 16; ++i) {
      const Rgb rgb{picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
      EXPECT_EQ(rgb, kDefaultPalette[i]) << i;
    }
    EXPECT_EQ(picture.At(210, 280), kWhite) << "target curve";
    EXPECT_EQ(picture.At(30, 60), kRed) << "grid";
    EXPECT_EQ(picture.At(300, 10), kWhite) << "y-axis";
  }
  // Mode 2 stops at the order asked for and does not write the combined picture of mode 1 as well.
  EXPECT_FALSE(fs::exists(File("picture-6.png")));
  EXPECT_FALSE(fs::exists(File("picture-all.png")));
}

TEST_F(PicturesTest, AllAtOnceSavesOnePicture) {
  // Mode 1, with the directory joined to the option by "=" where the test above passes it as a
  // separate argument. Both forms must work.
  const ProcessResult run = RunProgram({"--save-pictures=" + dir_.string()}, "1\n3\n1");
  EXPECT_EQ(run.exit_code, 0);
  const testing::PngPicture picture = ReadPng(File("picture-all.png"));
  ASSERT_EQ(picture.width, kScreenWidth);
  EXPECT_EQ(picture.At(250, 200), kYellow) << "order 0 on the x-axis";
  // Exactly one entry: neither a picture for a single order nor a temporary file may remain beside
  // the combined one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(PicturesTest, TinyIntervalsDrawInBothModes) {
  // Two or three grid points, all in one pixel column: the curves are segments of zero length,
  // some of them far above or below the screen.
  for (const std::string l : {"0.001", "0.0005", "0.0007", "-0.0005", "0.0015"}) {
    for (const std::string mode : {"1", "2"}) {
      const std::string name = "l = " + l + ", mode " + mode;
      // The file names repeat from run to run, so a picture left by the previous interval would
      // hide a run that saved nothing.
      for (const auto& old : fs::directory_iterator(dir_)) fs::remove(old.path());  // none stale
      const ProcessResult run =
          RunProgram({"--display=none", "--save-pictures", dir_.string()}, l + "\n2\n" + mode);
      EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.err;
      // The order is 2 in both modes, so picture-2.png is the last one mode 2 saves, and finding
      // it shows that the run got through all its orders.
      const testing::PngPicture picture =
          ReadPng(File(mode == "1" ? "picture-all.png" : "picture-2.png"));
      EXPECT_EQ(picture.width, kScreenWidth) << name;
      EXPECT_EQ(picture.height, kScreenHeight) << name;
    }
  }
}

// Everything in the directory, by name.
std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  // The iterator does not descend and leaves out "." and "..", so a link or a folder counts once,
  // under its own name.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, which also fails a comparison with the expected text.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The two links are treated differently: the one at the .partial name must stay as it was found,
// while the one at the final name must give way to a real file. The file both point to must keep
// its text either way.
TEST_F(PicturesTest, LinksInTheDirectoryAreReplacedNeverWrittenThrough) {
  const fs::path outside = dir_ / "outside";
  fs::create_directory(outside);
  const std::string target = (outside / "precious").string();
  std::ofstream(target) << "precious";
  fs::create_directory(dir_ / "out");
  // A link where the picture is written first, and one where it ends up.
  fs::create_symlink(target, dir_ / "out" / "picture-all.png.partial");
  fs::create_symlink(target, dir_ / "out" / "picture-0.png");
  // Mode 1 saves picture-all.png and meets the link at its .partial name. Mode 2 saves
  // picture-0.png and meets the link at its final name; with order 0 that is its single picture.
  for (const char* mode : {"1", "2"}) {
    const ProcessResult run =
        RunProgram({"--display=none", "--save-pictures", (dir_ / "out").string()},
                   std::string("1\n0\n") + mode);
    EXPECT_EQ(run.exit_code, 0) << mode << run.err;
  }
  EXPECT_EQ(Contents(target), "precious");
  // The whole set is compared, so a temporary file left under some other name would fail here too.
  EXPECT_EQ(Entries(dir_ / "out"),
            (std::set<std::string>{"picture-all.png", "picture-all.png.partial", "picture-0.png"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "out" / "picture-all.png.partial"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "picture-0.png"));
  // Had the link survived, this would read the text "precious" through it, which is no PNG and
  // gives width 0.
  EXPECT_EQ(ReadPng((dir_ / "out" / "picture-0.png").string()).width, kScreenWidth);
}

TEST_F(PicturesTest, PictureNotSavedIsReportedAndEndsTheRunWithItsCode) {
  struct Case {
    const char* name;
    long file_size_limit;   // -1: none
    bool target_is_folder;  // a folder where the picture should go: it cannot be replaced
  };
  const Case cases[] = {
      {"a file size limit below the picture's size", 1000, false},
      {"no room for the picture's name", -1, true},
  };
  for (const Case& c : cases) {
    const fs::path out = dir_ / "out";
    // Each case starts from a new folder, so nothing from the case before it can count as left
    // over.
    fs::remove_all(out);
    fs::create_directory(out);
    if (c.target_is_folder) fs::create_directory(out / "picture-all.png");
    // Taken after the obstacle is in place: empty in the first case, just the folder
    // picture-all.png in the second. The run must leave exactly this behind.
    const std::set<std::string> before = Entries(out);
    testing::ChildSetup setup;
    setup.file_size_limit = c.file_size_limit;
    const ProcessResult run = testing::RunProgramWith(
        {"--display=none", "--save-pictures", out.string()}, "1\n3\n1", setup);
    EXPECT_EQ(run.exit_code, 6) << c.name;
    // rfind with position 0 finds the text only at the very start, so the message must open with
    // the program's name and the full path. The reason after the colon is left open.
    EXPECT_EQ(
        run.err.rfind("fourier: cannot save '" + (out / "picture-all.png").string() + "': ", 0), 0u)
        << c.name << ": " << run.err;
    EXPECT_EQ(Entries(out), before) << c.name << ": nothing half-written is left";
  }
  // Mode 2 goes on to its last picture, each failure told.
  testing::ChildSetup tiny;
  tiny.file_size_limit = 1000;
  const fs::path each = dir_ / "each";
  fs::create_directory(each);
  // The limit stops each of the pictures for orders 0, 1 and 2. The first failure must not end the
  // run, yet the exit code still has to be 6.
  const ProcessResult run = testing::RunProgramWith(
      {"--display=none", "--save-pictures", each.string()}, "1\n2\n2", tiny);
  EXPECT_EQ(run.exit_code, 6);
  for (const char* k : {"0", "1", "2"}) {
    EXPECT_NE(run.err.find("picture-" + std::string(k) + ".png"), std::string::npos) << run.err;
  }
  // Three failed saves in a row must not leave a single temporary file.
  EXPECT_TRUE(Entries(each).empty());
}

// The program of that name on PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH becomes an empty string, which yields no directories and so an empty result.
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    // The first match wins, as in a shell. An empty PATH entry is passed over, since it would turn
    // the candidate into "/strace", a path that PATH never named.
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A signal that ends the program in the middle of a save leaves no half-written file: strace
// sends it as the second picture's new file gets its permissions, before a byte is written.
TEST_F(PicturesTest, ASignalDuringASaveLeavesNoPartialFile) {
  const std::string strace = OnPath("strace");
  // A machine without strace skips the test rather than failing it.
  if (strace.empty()) GTEST_SKIP() << "no strace here (scripts/install-deps test installs it)";
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    // Each signal gets its own directory, named by its number, so the pictures of one run cannot
    // be taken for those of the next.
    const fs::path out = dir_ / std::to_string(signal_number);
    fs::create_directory(out);
    testing::ChildSetup setup;
    // The trace itself goes to /dev/null, which keeps it out of the program's error output. Only
    // fchmod is traced, and when=2 picks its second call. This relies on each save calling fchmod
    // once: a further call per picture would move the signal to another moment.
    setup.launcher = {strace, "-qq",
                      "-o",   "/dev/null",
                      "-e",   "trace=fchmod",
                      "-e",   "inject=fchmod:signal=" + std::to_string(signal_number) + ":when=2"};
    const ProcessResult run = testing::RunProgramWith(
        {"--display=none", "--save-pictures", out.string()}, "1\n2\n2", setup);
    // 128 plus the signal number is the shell's way of telling a death by signal: SIGTERM is 15,
    // so 143 is expected.
    EXPECT_EQ(run.exit_code, 128 + signal_number) << run.err;
    // Picture 0 was complete before the signal and must survive. The new file of picture 1 must be
    // gone, and picture 2 must not have been started.
    EXPECT_EQ(Entries(out), std::set<std::string>{"picture-0.png"}) << "signal " << signal_number;
  }
}

TEST_F(PicturesTest, UnusableDirectoryIsAnErrorBeforeTheDialogue) {
  const std::string file = File("plain-file");
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Three ways to be unusable: a plain file, a path below a plain file, which cannot be created,
  // and an empty name.
  for (const std::string& bad : {file, file + "/below", std::string()}) {
    const ProcessResult run = RunProgram({"--save-pictures", bad}, "1\n1\n1");
    EXPECT_EQ(run.exit_code, 2) << bad;
    // The input holds valid answers, so an empty standard output shows that the dialogue never
    // began.
    EXPECT_EQ(run.out, "") << bad;
    EXPECT_EQ(run.err.rfind("fourier: ", 0), 0u) << run.err;
  }
}

// What a build without libpng saves: libpng reads back the same pixels and palette as from the
// compressed encoding, whether the rows fill many stored blocks, one, or one row spans several.
TEST(StoredPng, ReadsBackAsTheCompressedOne) {
  struct Size {
    int width, height;
  };
  // A stored deflate block holds at most 65535 bytes. A row of 70000 pixels with its filter byte
  // is longer than that, so it must run on into a second block, while the 1 x 1 picture needs only
  // two bytes.
  for (const Size size : {Size{kScreenWidth, kScreenHeight}, Size{1, 1}, Size{70000, 2}}) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width) * size.height);
    // Steps of 7 run through all 16 colours. Over 640 pixels they add up to 4480, a multiple of
    // 16, so without the i / 640 term every row of a 640-pixel-wide picture would be the same and
    // rows out of order would go unnoticed. With it, pixel 0 is colour 0 and pixel 640 is colour
    // 1.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = (i * 7 + i / 640) % 16;
    const std::string stored = EncodeStoredPng(indices, size.width, size.height);
    const std::string compressed = EncodePng(indices, size.width, size.height);
    // The string is taken by value because fmemopen wants a writable buffer, and that buffer has
    // to outlive the reading.
    const auto read = [](std::string bytes) {
      return testing::ReadClosing<testing::PngPicture>(fmemopen(bytes.data(), bytes.size(), "rb"),
                                                       testing::ReadPngFrom);
    };
    const testing::PngPicture from_stored = read(stored);
    const testing::PngPicture from_compressed = read(compressed);
    ASSERT_EQ(from_stored.width, size.width);
    ASSERT_EQ(from_stored.height, size.height);
    // The pixels are held against the source array, the palette against the one libpng wrote.
    EXPECT_TRUE(from_stored.indices == indices) << size.width << "x" << size.height;
    EXPECT_EQ(from_stored.palette, from_compressed.palette);
    EXPECT_EQ(from_stored.palette.size(), 16u);
    // Stored blocks hold each byte once, plus the row filters and the framing.
    EXPECT_GT(stored.size(), indices.size() + size.height);
  }
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
  for (const char* flag : {"--help", "-h"}) {
    const ProcessResult help = RunProgram({flag}, "");
    EXPECT_EQ(help.exit_code, 0) << flag;
    for (const char* expected : {"--save-pictures=DIR", "-V, --version", "in Russian", "Ctrl-C",
                                 "Ctrl-A", "Enter shows the next", "255  Ctrl-C", "man fourier"}) {
      EXPECT_NE(help.out.find(expected), std::string::npos) << flag << ": " << expected;
    }
    // The help must fit a terminal 80 columns wide. The length is counted in bytes.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  for (const char* flag : {"--version", "-V"}) {
    const ProcessResult version = RunProgram({flag}, "");
    EXPECT_EQ(version.exit_code, 0) << flag;
    EXPECT_EQ(version.out.rfind("fourier ", 0), 0u) << flag;
  }
  // In order: an unknown long option, a stray argument, a missing value, an unknown short option,
  // a known one with an unknown one behind it, and a value where none is taken. The first entry
  // spells out its type because the element type of the list is deduced from it.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"},
                                              {"extra"},
                                              {"--save-pictures"},
                                              {"-x"},
                                              {"-hx"},
                                              {"--help=yes"}}) {
    const ProcessResult run = RunProgram(bad, "1\n1\n1");
    EXPECT_EQ(run.exit_code, 2) << bad[0];
    // For "-hx" this also means that the valid -h must not print the help before the bad letter is
    // noticed.
    EXPECT_EQ(run.out, "") << bad[0];
    EXPECT_NE(run.err.find("fourier --help"), std::string::npos) << run.err;
  }
}

TEST(CommandLine, ControlBytesOfSettingsAreEscapedInMessages) {
  // A clipboard write (OSC 52) many terminals would carry out if it reached them.
  const std::string osc = "\x1b]52;c;QUJD\x07";
  // Each control byte turns into four visible characters, a backslash, an x and two upper-case hex
  // digits, while the printable bytes between them stay as they are.
  const std::string shown = "\\x1B]52;c;QUJD\\x07";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string expected;
  };
  // Nothing can be created below /dev/null, so that case reaches the message that quotes the
  // directory. In the C1 case U+009B is escaped byte by byte, and so is E0 80 B5, an overlong form
  // of '5' that is not valid UTF-8, while the well-formed Ж stays readable.
  const Case cases[] = {
      {"--display", {"--display=" + osc}, {}, "unknown display '" + shown + "'"},
      {"--terminal-graphics", {"--terminal-graphics=" + osc}, {}, "'" + shown + "'"},
      {"FOURIER_TERMINAL_GRAPHICS", {}, {"FOURIER_TERMINAL_GRAPHICS=" + osc}, "'" + shown + "'"},
      {"FOURIER_DISPLAY", {}, {"FOURIER_DISPLAY=" + osc}, "'" + shown + "'"},
      {"--save-pictures", {"--save-pictures=/dev/null/" + osc}, {}, "'/dev/null/" + shown + "'"},
      {"an argument", {osc}, {}, "unexpected argument '" + shown + "'"},
      {"an option", {"--" + osc}, {}, "'--" + shown + "'"},
      {"C1 control in UTF-8, and bytes that are no UTF-8",
       {"--display=\xc2\x9b"
        "31m\xff\xe0\x80\xb5 Ж"},
       {},
       "'\\xC2\\x9B31m\\xFF\\xE0\\x80\\xB5 Ж'"},
      // Characters that reorder what follows them, so that the message shows another name;
      // their neighbours in Unicode (U+061B, U+2010, U+202F, U+2070) stay as they are.
      {"bidirectional controls",
       {"--display=\u202Egnp.exe\u061C\u061B\u200E\u200F\u2010\u202A\u202D\u202F\u2066\u2069"
        "\u2070"},
       {},
       "'\\xE2\\x80\\xAEgnp.exe\\xD8\\x9C\u061B\\xE2\\x80\\x8E\\xE2\\x80\\x8F\u2010"
       "\\xE2\\x80\\xAA\\xE2\\x80\\xAD\u202F\\xE2\\x81\\xA6\\xE2\\x81\\xA9\u2070'"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunProgram(c.arguments, "", c.environment);
    EXPECT_EQ(run.exit_code, 2) << c.name;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.name << ": " << run.err;
    // Searches the whole error output, so a raw ESC or BEL fails the test even if the escaped form
    // appears elsewhere in the message.
    for (const char control : {'\x1b', '\x07'}) {
      EXPECT_EQ(run.err.find(control), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

}  // namespace
}  // namespace fourier
