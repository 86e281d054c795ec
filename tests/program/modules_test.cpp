// The program's modules as a user may damage them: a module cut short (an interrupted copy, a
// full USB stick) beside a copy of the program is reported like a missing one, and the run goes
// on without it or ends with the code of what it could not do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "process.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;

class ModulesTest : public testing::TempDirTest {
 protected:
  // A copy of the program in a folder of its own, with copies of the modules named, those in
  // `cut` cut to 100 kB; FOURIER_BINARY names the copy until the test ends.
  void CopyProgram(const std::vector<std::string>& modules, const std::vector<std::string>& cut) {
    original_ = testing::ProgramPath();
    const fs::path built = fs::path(original_).parent_path();
    fs::create_directory(dir_ / "bin");
    fs::copy_file(original_, dir_ / "bin" / "fourier");
    for (const std::string& module : modules) {
      fs::copy_file(built / module, dir_ / "bin" / module);
    }
    for (const std::string& module : cut) {
      fs::copy_file(built / module, dir_ / "bin" / module);
      fs::resize_file(dir_ / "bin" / module, 100 * 1024);
    }
    setenv("FOURIER_BINARY", (dir_ / "bin" / "fourier").c_str(), 1);
  }
  void TearDown() override {
    if (!original_.empty()) setenv("FOURIER_BINARY", original_.c_str(), 1);
    TempDirTest::TearDown();
  }

  std::string original_;
};

// Without its PNG encoder no picture asked for can be saved: 6, with the reason.
TEST_F(ModulesTest, APngModuleCutShortIsReportedAndThePictureNotSaved) {
  CopyProgram({}, {"fourier-png.so"});
  const testing::ProcessResult run = testing::RunProgram(
      {"--display=none", "--save-pictures=" + (dir_ / "pictures").string()}, "1\n3\n1");
  EXPECT_EQ(run.exit_code, 6) << run.err;
  EXPECT_NE(run.err.find("fourier: the module fourier-png.so is damaged: it is cut short: 102400 "
                         "bytes of "),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "pictures" / "picture-all.png"));
}

// Without the terminal's pictures the run goes on as it does without a presenter: the picture
// is still drawn and saved.
TEST_F(ModulesTest, ATerminalModuleCutShortLeavesThePicturesUnshown) {
  if (!FOURIER_WITH_PRESENTERS) GTEST_SKIP() << "a build without terminal pictures";
  CopyProgram({"fourier-png.so"}, {"fourier-terminal-images.so"});
  const testing::PtyResult run =
      testing::RunInPty({"--save-pictures=" + (dir_ / "pictures").string()},
                        {{testing::kIntervalPromptEnd, "1\r"},
                         {testing::kHarmonicsPromptEnd, "3\r"},
                         {testing::kDisplayPromptEnd, "1"}},
                        {"TERM=xterm-256color", "DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find("fourier: the module fourier-terminal-images.so is damaged: it is cut "
                         "short: 102400 bytes of "),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::exists(dir_ / "pictures" / "picture-all.png"));
}

}  // namespace
}  // namespace fourier
