// The file helpers on Windows: a file replaced only once complete, what is refused in the way of
// a file, the directory for the pictures, the program's own folder; paths with Cyrillic names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files/files.hpp"
#include "platform/files/wide.hpp"
#include "temp_folder.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;

// Runs the file helpers against real files in a temporary folder and judges them by what is on
// disk afterwards. A test usually puts files or folders in the way, calls a helper with a UTF-8
// path, then checks the result, the reason text and the folder. Contents shows whether a target
// kept its old bytes, and Entries shows whether a temporary file was left beside it. The
// conversion and program folder tests need no such folder and do without the fixture.
class FilesWindowsTest : public testing::TempFolderTest {
 protected:
  // Binary mode keeps the bytes as stored, without turning CR LF into LF. A file that cannot be
  // opened reads as empty.
  std::string Contents(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A set, because directory iteration has no fixed order; UTF-8 names compare alike under any
  // code page. Subfolders are listed but not entered.
  std::set<std::u8string> Entries() const {
    std::set<std::u8string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().u8string());
    }
    return names;
  }
};

TEST(Wide, Utf8AndUtf16BothWays) {
  const std::string utf8 = "Ряд Фурье \xF0\x9F\x98\x80";  // a character beyond the BMP too
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  const std::wstring utf16 = L"Ряд Фурье \xD83D\xDE00";
  EXPECT_EQ(Widened(utf8), utf16);
  EXPECT_EQ(Narrowed(utf16), utf8);
  // The literal is split because b is a hex digit and would otherwise join the \xFF escape.
  EXPECT_EQ(Widened("a\xFF"
                    "b"),
            L"a\xFFFD"
            L"b")
      << "ill-formed UTF-8";
  EXPECT_EQ(Widened(""), L"");
}

TEST_F(FilesWindowsTest, AReplacingFileAppearsWholeUnderACyrillicName) {
  const fs::path target = Path(u8"таблица.csv");
  // The unnamed stream closes at the end of the statement, so the text is written and no handle
  // stays open on the target.
  std::ofstream(target) << "old";
  std::string reason;
  std::optional<ReplacingFile> file = ReplacingFile::Create(Utf8(u8"таблица.csv"), reason);
  ASSERT_TRUE(file) << reason;
  // Built through u8string because a path made from plain char would be read in the ANSI code page
  // on Windows.
  const fs::path partial =
      fs::path(std::u8string(file->partial_path().begin(), file->partial_path().end()));
  EXPECT_EQ(partial.parent_path(), folder_) << "beside its target";
  EXPECT_EQ(partial.filename().u8string().rfind(u8"таблица.csv.", 0), 0u);
  EXPECT_EQ(partial.extension(), ".partial");
  EXPECT_EQ(Contents(target), "old") << "nothing replaced before it is complete";
  ASSERT_TRUE(file->Commit("new text", reason)) << reason;
  EXPECT_EQ(Contents(target), "new text");
  EXPECT_EQ(Entries(), std::set<std::u8string>{u8"таблица.csv"});
}

TEST_F(FilesWindowsTest, AFileNeverCommittedOrFailingLeavesTheTargetAsItWas) {
  const fs::path target = Path(u8"table.csv");
  std::ofstream(target) << "old";
  std::string reason;
  {
    // Leaving this block destroys the object without a Commit, which must remove its partial file.
    std::optional<ReplacingFile> dropped = ReplacingFile::Create(Utf8(u8"table.csv"), reason);
    ASSERT_TRUE(dropped) << reason;
  }
  EXPECT_EQ(Entries(), std::set<std::u8string>{u8"table.csv"}) << "the new file is removed";
  // A folder with something in it stands at the target, so Create succeeds and only Commit fails.
  fs::create_directories(Path(u8"folder.csv") / "inside");
  std::optional<ReplacingFile> blocked = ReplacingFile::Create(Utf8(u8"folder.csv"), reason);
  ASSERT_TRUE(blocked) << reason;
  EXPECT_FALSE(blocked->Commit("text", reason));
  EXPECT_EQ(reason, "Permission denied");
  // The blocked object is still alive here, so the failed Commit itself must have removed the
  // partial file.
  EXPECT_EQ(Entries(), (std::set<std::u8string>{u8"folder.csv", u8"table.csv"}));
  EXPECT_EQ(Contents(target), "old");
  // The partial file goes beside its target, so a missing parent folder already fails in Create.
  EXPECT_FALSE(ReplacingFile::Create(Utf8(u8"missing/table.csv"), reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(FilesWindowsTest, OnlyRegularFilesOpenOrMayBeReplaced) {
  std::ofstream(Path(u8"regular")) << "text";
  fs::create_directory(Path(u8"folder"));
  struct Case {
    std::string path;
    std::string reason;  // empty: it opens, and may be replaced
  };
  const Case cases[] = {
      {Utf8(u8"regular"), ""},
      {Utf8(u8"folder"), "it is a directory, not a regular file"},
      {"NUL", "it is a device, not a regular file"},
  };
  for (const Case& c : cases) {
    std::string reason;
    const int fd = OpenRegularFile(c.path, _O_RDONLY, reason);
    std::string replace_reason;
    const bool replaceable = ReplaceableByRegularFile(c.path, replace_reason);
    if (c.reason.empty()) {
      EXPECT_GE(fd, 0) << c.path << ": " << reason;
      if (fd >= 0) _close(fd);
      EXPECT_TRUE(replaceable) << c.path << ": " << replace_reason;
    } else {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_EQ(reason, c.reason) << c.path;
      EXPECT_FALSE(replaceable) << c.path;
      EXPECT_EQ(replace_reason, c.reason) << c.path;
    }
  }
  std::string reason;
  EXPECT_EQ(OpenRegularFile(Utf8(u8"missing"), _O_RDONLY, reason), -1);
  EXPECT_EQ(reason, "No such file or directory");
  // The same missing path that cannot be opened may still be replaced.
  EXPECT_TRUE(ReplaceableByRegularFile(Utf8(u8"missing"), reason)) << "nothing is in the way";
}

TEST_F(FilesWindowsTest, TheDirectoryForThePicturesIsMadeAndWrittenIn) {
  std::string reason;
  EXPECT_EQ(PrepareWritableDirectory(Utf8(u8"Картинки"), reason), DirectoryProblem::kNone)
      << reason;
  EXPECT_TRUE(fs::is_directory(Path(u8"Картинки")));
  EXPECT_TRUE(fs::is_empty(Path(u8"Картинки"))) << "the probe of writing is gone";
  EXPECT_EQ(PrepareWritableDirectory(Utf8(u8"Картинки"), reason), DirectoryProblem::kNone)
      << "there already";
  std::ofstream(Path(u8"file")) << "text";
  EXPECT_EQ(PrepareWritableDirectory(Utf8(u8"file"), reason), DirectoryProblem::kNotADirectory);
  // Only the last folder of a path is made; a missing parent is an error.
  EXPECT_EQ(PrepareWritableDirectory(Utf8(u8"missing/pictures"), reason),
            DirectoryProblem::kCannotMake);
  EXPECT_EQ(reason, "No such file or directory");
}

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgram) {
  const std::optional<std::string> directory = ProgramDirectory();
  ASSERT_TRUE(directory);
  const fs::path folder(std::u8string(directory->begin(), directory->end()));
  // Depends on the test executable's name, so renaming the build target means changing it here.
  EXPECT_TRUE(fs::exists(folder / "files_windows_test.exe")) << *directory;
}

}  // namespace
}  // namespace fourier
