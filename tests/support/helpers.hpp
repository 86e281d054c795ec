// Small helpers the tests of the built program share: the ends of the prompts that terminal
// sessions wait for, and a temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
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

}  // namespace fourier::testing
