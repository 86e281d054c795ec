// The built program's pictures as PNG files.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "helpers.hpp"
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

TEST_F(PicturesTest, OneByOneSavesEveryOrderUntilTheInputEnds) {
  // The last Enter never comes: the end of input ends each wait as Enter would.
  const ProcessResult run = RunProgram({"--save-pictures", dir_.string()}, "1\n5\n2");
  EXPECT_EQ(run.exit_code, 0);
  for (int k = 0; k <= 5; ++k) {
    const testing::PngPicture picture = ReadPng(File("picture-" + std::to_string(k) + ".png"));
    ASSERT_EQ(picture.width, kScreenWidth) << k;
    ASSERT_EQ(picture.height, kScreenHeight) << k;
    ASSERT_EQ(picture.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
      const Rgb rgb{picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
      EXPECT_EQ(rgb, kDefaultPalette[i]) << i;
    }
    EXPECT_EQ(picture.At(210, 280), kWhite) << "target curve";
    EXPECT_EQ(picture.At(30, 60), kRed) << "grid";
    EXPECT_EQ(picture.At(300, 10), kWhite) << "y-axis";
  }
  EXPECT_FALSE(fs::exists(File("picture-6.png")));
  EXPECT_FALSE(fs::exists(File("picture-all.png")));
}

TEST_F(PicturesTest, AllAtOnceSavesOnePicture) {
  const ProcessResult run = RunProgram({"--save-pictures=" + dir_.string()}, "1\n3\n1");
  EXPECT_EQ(run.exit_code, 0);
  const testing::PngPicture picture = ReadPng(File("picture-all.png"));
  ASSERT_EQ(picture.width, kScreenWidth);
  EXPECT_EQ(picture.At(250, 200), kYellow) << "order 0 on the x-axis";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(PicturesTest, TinyIntervalsDrawInBothModes) {
  // Two or three grid points, all in one pixel column: the curves are segments of zero length,
  // some of them far above or below the screen.
  for (const std::string l : {"0.001", "0.0005", "0.0007", "-0.0005", "0.0015"}) {
    for (const std::string mode : {"1", "2"}) {
      // The + of a temporary string appends to it, making no other (C++11's overloads for rvalues):
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
      const std::string name = "l = " + l + ", mode " + mode;
      for (const auto& old : fs::directory_iterator(dir_)) fs::remove(old.path());  // none stale
      const ProcessResult run =
          // NOLINTNEXTLINE(performance-inefficient-string-concatenation): as the name's
          RunProgram({"--display=none", "--save-pictures", dir_.string()}, l + "\n2\n" + mode);
      EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.err;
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
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PicturesTest, LinksInTheDirectoryAreReplacedNeverWrittenThrough) {
  const fs::path outside = dir_ / "outside";
  fs::create_directory(outside);
  const std::string target = (outside / "precious").string();
  std::ofstream(target) << "precious";
  fs::create_directory(dir_ / "out");
  // A link where the picture is written first, and one where it ends up.
  fs::create_symlink(target, dir_ / "out" / "picture-all.png.partial");
  fs::create_symlink(target, dir_ / "out" / "picture-0.png");
  for (const char* mode : {"1", "2"}) {
    const ProcessResult run =
        RunProgram({"--display=none", "--save-pictures", (dir_ / "out").string()},
                   std::string("1\n0\n") + mode);
    EXPECT_EQ(run.exit_code, 0) << mode << run.err;
  }
  EXPECT_EQ(Contents(target), "precious");
  EXPECT_EQ(Entries(dir_ / "out"),
            (std::set<std::string>{"picture-all.png", "picture-all.png.partial", "picture-0.png"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "out" / "picture-all.png.partial"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "picture-0.png"));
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
    fs::remove_all(out);
    fs::create_directory(out);
    if (c.target_is_folder) fs::create_directory(out / "picture-all.png");
    const std::set<std::string> before = Entries(out);
    testing::ChildSetup setup;
    setup.file_size_limit = c.file_size_limit;
    const ProcessResult run = testing::RunProgramWith(
        {"--display=none", "--save-pictures", out.string()}, "1\n3\n1", setup);
    EXPECT_EQ(run.exit_code, 6) << c.name;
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
  const ProcessResult run = testing::RunProgramWith(
      {"--display=none", "--save-pictures", each.string()}, "1\n2\n2", tiny);
  EXPECT_EQ(run.exit_code, 6);
  for (const char* k : {"0", "1", "2"}) {
    EXPECT_NE(run.err.find("picture-" + std::string(k) + ".png"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(Entries(each).empty());
}

// The PNG encoder is a module of its own, loaded at the first picture saved: a program that has
// it neither beside it nor installed says so, saves nothing and ends with the code of a picture
// not saved; the dialogue is the same as ever.
TEST_F(PicturesTest, WithoutThePngModuleNothingIsSavedAndTheRunSaysWhy) {
  if (!FOURIER_PNG_MODULE) GTEST_SKIP() << "a build whose program encodes its pictures itself";
  const std::string program = testing::ProgramPath();
  const fs::path alone = dir_ / "alone";
  fs::create_directory(alone);
  fs::copy_file(program, alone / "fourier");
  const fs::path out = dir_ / "out";
  fs::create_directory(out);
  const char* named = std::getenv("FOURIER_BINARY");
  const std::string named_before = named != nullptr ? named : "";
  setenv("FOURIER_BINARY", (alone / "fourier").c_str(), 1);
  const ProcessResult run =
      RunProgram({"--display=none", "--save-pictures", out.string()}, "1\n3\n1");
  if (named != nullptr) {
    setenv("FOURIER_BINARY", named_before.c_str(), 1);
  } else {
    unsetenv("FOURIER_BINARY");
  }
  EXPECT_EQ(run.exit_code, 6);
  EXPECT_NE(run.err.find("fourier: the module fourier-png.so is missing"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("cannot encode the picture for"), std::string::npos) << run.err;
  EXPECT_TRUE(Entries(out).empty());
  EXPECT_EQ(run.out, RunProgram({"--display=none"}, "1\n3\n1").out);
}

// The program of that name on PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // The + of a temporary string appends to it, making no other (C++11's overloads for rvalues):
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
    std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A signal that ends the program in the middle of a save leaves no half-written file: strace
// sends it as the second picture's new file gets its permissions, before a byte is written.
TEST_F(PicturesTest, ASignalDuringASaveLeavesNoPartialFile) {
  const std::string strace = OnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "no strace here (scripts/install-deps test installs it)";
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    const fs::path out = dir_ / std::to_string(signal_number);
    fs::create_directory(out);
    testing::ChildSetup setup;
    setup.launcher = {strace, "-qq",
                      "-o",   "/dev/null",
                      "-e",   "trace=fchmod",
                      "-e",   "inject=fchmod:signal=" + std::to_string(signal_number) + ":when=2"};
    const ProcessResult run = testing::RunProgramWith(
        {"--display=none", "--save-pictures", out.string()}, "1\n2\n2", setup);
    EXPECT_EQ(run.exit_code, 128 + signal_number) << run.err;
    EXPECT_EQ(Entries(out), std::set<std::string>{"picture-0.png"}) << "signal " << signal_number;
  }
}

TEST_F(PicturesTest, UnusableDirectoryIsAnErrorBeforeTheDialogue) {
  const std::string file = File("plain-file");
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (const std::string& bad : {file, file + "/below", std::string()}) {
    const ProcessResult run = RunProgram({"--save-pictures", bad}, "1\n1\n1");
    EXPECT_EQ(run.exit_code, 2) << bad;
    EXPECT_EQ(run.out, "") << bad;
    EXPECT_EQ(run.err.rfind("fourier: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace fourier
