// A fresh temporary folder for a Windows test, named by UTF-8 paths as the program names files.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

namespace fourier::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(std::random_device{}() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 10 && folder_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() / ("fourier-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) folder_ = candidate;
    }
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The UTF-8 path of a name in the folder; the path of it for std::filesystem.
  std::string Utf8(std::u8string_view name) const {
    const std::u8string path = (folder_ / name).u8string();
    return std::string(path.begin(), path.end());
  }
  std::filesystem::path Path(std::u8string_view name) const { return folder_ / name; }

  std::filesystem::path folder_;
};

}  // namespace fourier::testing
