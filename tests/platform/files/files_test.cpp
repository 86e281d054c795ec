// The file helpers: a file replaced only once complete, opened only when regular and never
// waited on, and the program's own folder.
#include "platform/files/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "helpers.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;

// Runs the file helpers on real files, links, FIFOs and folders made under dir_, and checks both
// what they return and what is left on disk. The replacing tests follow one order: Create makes a
// partial file beside the target, Commit puts it in place, and Entries then shows whether anything
// stayed behind. Those comparisons name the whole listing, so dir_ must start empty and a test
// must count each file it adds. Refusals are checked through the reason string that the helpers
// fill in.
class FilesTest : public testing::TempDirTest {
 protected:
  // A file that cannot be opened reads as an empty string, so a match with non-empty text also
  // shows that the file exists.
  std::string Contents(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists the top level only, links included. The set makes the comparison independent of the
  // order in which the directory is read.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(FilesTest, AReplacingFileAppearsWholeAtItsTargetAndReplacesALinkThere) {
  const fs::path kept = dir_ / "kept";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next step uses it.
  std::ofstream(kept) << "kept";
  const fs::path target = dir_ / "table.csv";
  fs::create_symlink(kept, target);
  std::string reason;
  std::optional<ReplacingFile> file = ReplacingFile::Create(target.string(), reason);
  ASSERT_TRUE(file) << reason;
  const fs::path partial = file->partial_path();
  EXPECT_EQ(partial.parent_path(), dir_) << "beside its target";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(partial.filename().string().rfind("table.csv.", 0), 0u);
  EXPECT_EQ(partial.extension(), ".partial");
  EXPECT_TRUE(fs::is_symlink(target)) << "nothing replaced before it is complete";
  ASSERT_TRUE(file->Commit("new text", reason)) << reason;
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Contents(target), "new text");
  EXPECT_EQ(Contents(kept), "kept") << "never written through the link";
  EXPECT_EQ(Entries(), (std::set<std::string>{"kept", "table.csv"}));
  // The permissions any new file gets under the umask.
  const mode_t mask = umask(0);
  // umask tells the old mask only by setting a new one, so the old one is put back before anything
  // else is created.
  umask(mask);
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  // With a umask of 022, for example, 0666 & ~022 gives 0644.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FilesTest, AFileNeverCommittedOrFailingLeavesTheTargetAsItWas) {
  const fs::path target = dir_ / "table.csv";
  std::ofstream(target) << "old";
  std::string reason;
  {
    std::optional<ReplacingFile> dropped = ReplacingFile::Create(target.string(), reason);
    ASSERT_TRUE(dropped) << reason;
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"table.csv"}) << "the new file is removed";
  // A folder in the target's place cannot be replaced by a file: the rename fails.
  const fs::path folder = dir_ / "folder.csv";
  fs::create_directories(folder / "inside");
  std::optional<ReplacingFile> blocked = ReplacingFile::Create(folder.string(), reason);
  ASSERT_TRUE(blocked) << reason;
  EXPECT_FALSE(blocked->Commit("text", reason));
  EXPECT_FALSE(reason.empty());
  // The blocked object is still alive here, so the failed Commit itself has removed the partial
  // file, not the destructor.
  EXPECT_EQ(Entries(), (std::set<std::string>{"folder.csv", "table.csv"}));
  EXPECT_EQ(Contents(target), "old");
  EXPECT_FALSE(ReplacingFile::Create((dir_ / "missing" / "table.csv").string(), reason));
  // The string still held the rename's failure, so equality also shows that a new reason replaces
  // the old one.
  EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(FilesTest, OnlyRegularFilesOpenAndNothingElseIsWaitedOn) {
  const fs::path fifo = dir_ / "fifo";
  // No test code opens the other end, so a plain blocking open of this FIFO would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path regular = dir_ / "regular";
  std::ofstream(regular) << "text";
  fs::create_symlink(regular, dir_ / "link");
  fs::create_directory(dir_ / "folder");
  struct Case {
    fs::path path;
    int flags;
    std::string reason;  // empty: it opens
  };
  const Case cases[] = {
      {regular, O_RDONLY, ""},
      {dir_ / "link", O_RDONLY, ""},  // a link is followed unless asked not to be
      {dir_ / "link", O_WRONLY | O_NOFOLLOW, "it is a symbolic link, not a regular file"},
      {fifo, O_RDONLY, "it is a FIFO, not a regular file"},
      {fifo, O_WRONLY, "it is a FIFO, not a regular file"},  // no reader: the system says ENXIO
      {dir_ / "folder", O_RDONLY, "it is a directory, not a regular file"},
      {dir_ / "folder", O_WRONLY, "it is a directory, not a regular file"},
      {"/dev/zero", O_RDONLY, "it is a device, not a regular file"},
      {dir_ / "missing", O_RDONLY, "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string reason;
    const int fd = OpenRegularFile(c.path.string(), c.flags, reason);
    if (c.reason.empty()) {
      EXPECT_GE(fd, 0) << c.path << ": " << reason;
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking as usual once open";
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      // The descriptor belongs to the caller once it is returned.
      close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_EQ(reason, c.reason) << c.path;
    }
  }
}

TEST_F(FilesTest, AFileIsReadWholeUpToItsLimit) {
  const fs::path file = dir_ / "catalogue";
  std::ofstream(file) << std::string(1000, 'x');
  std::string reason;
  // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
  EXPECT_EQ(ReadRegularFile(file.string(), 1000, reason), std::string(1000, 'x')) << reason;
  EXPECT_FALSE(ReadRegularFile(file.string(), 999, reason));
  EXPECT_EQ(reason, "it is larger than 999 bytes");
  std::ofstream(dir_ / "empty") << "";
  // An empty file is a successful read of no text, distinct from the false result of a refusal.
  EXPECT_EQ(ReadRegularFile((dir_ / "empty").string(), 10, reason), "");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadRegularFile((dir_ / "fifo").string(), 10, reason));
  EXPECT_EQ(reason, "it is a FIFO, not a regular file");
}

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgram) {
  const std::optional<std::string> directory = ProgramDirectory();
  ASSERT_TRUE(directory);
  EXPECT_EQ(fs::path(*directory), fs::read_symlink("/proc/self/exe").parent_path());
  // Ties the test to its executable's name: building it under another name makes this fail.
  EXPECT_TRUE(fs::exists(fs::path(*directory) / "files_test"));
}

}  // namespace
}  // namespace fourier
