// The loading of the program's modules: a module cut short is refused before it is mapped, and
// without the program's own folder no module is loaded, least of all one from the current folder.
#include "platform/graphics/modules.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "helpers.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModule = "fourier-png.so";
constexpr const char* kEntry = "FourierEncodePng";

class ModulesTest : public testing::TempDirTest {
 protected:
  // A copy of the built module in the test's folder, cut to `size` bytes (all of it: -1).
  fs::path CopyOfModule(const std::string& name, long size = -1) {
    fs::path copy = dir_ / name;
    fs::copy_file(FOURIER_TEST_MODULE, copy, fs::copy_options::overwrite_existing);
    if (size >= 0) fs::resize_file(copy, static_cast<std::uintmax_t>(size));
    return copy;
  }
};

TEST_F(ModulesTest, AModuleCutShortIsNotWhole) {
  const long whole = static_cast<long>(fs::file_size(FOURIER_TEST_MODULE));
  ASSERT_GT(whole, 100 * 1024);
  struct Case {
    const char* name;
    long size;
    bool is_whole;
  };
  const Case cases[] = {
      {"all of it", whole, true},
      {"without its last byte", whole - 1, false},
      {"an interrupted copy of 100 kB", 100 * 1024, false},
      {"the ELF header alone", 64, false},
      {"less than the ELF header", 10, false},
      {"empty", 0, false},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(ModuleIsWhole(CopyOfModule("module.so", c.size).string(), reason), c.is_whole)
        << c.name;
    EXPECT_EQ(reason.empty(), c.is_whole) << c.name << ": " << reason;
  }
  std::string reason;
  EXPECT_FALSE(ModuleIsWhole(CopyOfModule("cut.so", 100 * 1024).string(), reason));
  EXPECT_EQ(reason, "it is cut short: 102400 bytes of " + std::to_string(whole));
  std::ofstream(dir_ / "text.so") << "not a module at all, but long enough to hold a header\n";
  EXPECT_FALSE(ModuleIsWhole((dir_ / "text.so").string(), reason));
  EXPECT_FALSE(ModuleIsWhole(dir_.string(), reason)) << "a folder";
}

// A module cut short in the program's folder is refused, not mapped (which would end the run
// with SIGBUS when a page past its end is read); the whole one loads.
TEST_F(ModulesTest, OnlyAWholeModuleIsLoaded) {
  const auto here = [this] { return std::optional<std::string>(dir_.string()); };
  CopyOfModule(kModule, 100 * 1024);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ModuleEntry(kModule, kEntry, here), nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("fourier: the module fourier-png.so is damaged: it is cut short: ", 0), 0u)
      << said;
  EXPECT_EQ(dlopen((dir_ / kModule).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  CopyOfModule(kModule);
  EXPECT_NE(ModuleEntry(kModule, kEntry, here), nullptr);
}

TEST(ModulePaths, AreBesideTheProgramAndInTheInstalledFolderOrNone) {
  const std::vector<std::string> paths = ModulePaths(kModule, "/opt/fourier/bin");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/opt/fourier/bin/fourier-png.so");
  EXPECT_EQ(paths[1].rfind("/opt/fourier/bin/", 0), 0u) << paths[1];
  EXPECT_TRUE(paths[1].ends_with("/fourier-png.so")) << paths[1];
  EXPECT_EQ(ModulePaths(kModule, std::nullopt), std::vector<std::string>{});
}

// Where the program cannot know its own folder (no /proc in a sandbox), a module planted in the
// current folder is not loaded: no module is, and one line says so.
TEST_F(ModulesTest, WithoutTheProgramsFolderNoModuleIsLoaded) {
  CopyOfModule(kModule);
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  ::testing::internal::CaptureStderr();
  void* const planted = ModuleEntry(kModule, kEntry, [] { return std::nullopt; });
  const std::string said = ::testing::internal::GetCapturedStderr();
  fs::current_path(was);
  EXPECT_EQ(planted, nullptr);
  EXPECT_EQ(dlopen((dir_ / kModule).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded";
  EXPECT_EQ(said, "fourier: the program's own folder cannot be found: no module is loaded\n");
}

}  // namespace
}  // namespace fourier
