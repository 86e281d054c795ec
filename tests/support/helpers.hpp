// Small helpers the tests of the built program share: the ends of the prompts that terminal
// sessions wait for, a temporary directory, and the contents of a file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fourier::testing {

// How the three prompts end, as a terminal shows them.
inline const std::string kIntervalPromptEnd = "Введите число l. ";
inline const std::string kHarmonicsPromptEnd = "от 1 до 100 . ";
inline const std::string kDisplayPromptEnd = "любую клавишу. ";

// A fixture with a fresh temporary directory, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "fourier-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Saved(const std::string& name) const {
    return (dir_ / ("picture-" + name + ".png")).string();
  }

  std::filesystem::path dir_;
};

// The whole contents of the file; empty when it cannot be read.
inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace fourier::testing
