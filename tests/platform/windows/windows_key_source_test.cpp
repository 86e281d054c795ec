// Keys from Windows' standard input: a pipe's and a file's UTF-8 bytes, a window's keys joined
// to them, and a wait that a Ctrl-Break ends.
#include "platform/windows/windows_key_source.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_console/codeset.hpp"

namespace fourier {
namespace {

constexpr Key C(unsigned char code) {
  return Key::Char(code);
}

const Codeset& Utf8() {
  static const Codeset codeset("UTF-8");
  return codeset;
}

// An anonymous pipe: what is written comes out at the reading end, which ends once the writing
// end is closed.
struct Pipe {
  Pipe() { CreatePipe(&read, &write, nullptr, 0); }
  ~Pipe() {
    CloseWriter();
    CloseHandle(read);
  }
  void Write(const std::string& bytes) const {
    DWORD written = 0;
    WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  void CloseWriter() {
    if (write != nullptr) CloseHandle(write);
    write = nullptr;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// Reads keys until the end (or `most` of them), each wait that ends without a key retried.
std::vector<Key> ReadAll(WindowsKeySource& keys, std::size_t most = 20) {
  std::vector<Key> read;
  while (read.size() < most) {
    const std::optional<Key> key = keys.Read();
    if (!key) continue;
    read.push_back(*key);
    if (key->kind == Key::Kind::kEnd) break;
  }
  return read;
}

class WindowsKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override { break_ = CreateEventW(nullptr, FALSE, FALSE, nullptr); }
  void TearDown() override { CloseHandle(break_); }
  HANDLE break_ = nullptr;
};

TEST_F(WindowsKeySourceTest, APipesBytesAreUtf8KeysWithOneEnterPerLineEnd) {
  Pipe pipe;
  WindowsKeySource keys(pipe.read, StreamKind::kPipe, break_, Utf8());
  pipe.Write("1\r\n\xd0\x96\n");  // 1, CR LF, Ж, LF
  EXPECT_EQ(keys.ReadIfReady(), C('1')) << "there without a wait";
  pipe.Write("2\r");
  pipe.CloseWriter();
  EXPECT_EQ(ReadAll(keys), (std::vector<Key>{C(keycode::kEnter), C(0x86), C(keycode::kEnter),
                                             C('2'), C(keycode::kEnter), Key::End()}));
  EXPECT_EQ(keys.Read(), Key::End()) << "and ever after";
}

TEST_F(WindowsKeySourceTest, AFileIsReadToItsEnd) {
  wchar_t folder[MAX_PATH], name[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameW(folder, L"fou", 0, name), 0u);
  std::ofstream(std::filesystem::path(name), std::ios::binary) << "3\nq";
  const HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    WindowsKeySource keys(file, StreamKind::kFile, break_, Utf8());
    EXPECT_EQ(ReadAll(keys), (std::vector<Key>{C('3'), C(keycode::kEnter), C('q'), Key::End()}));
  }
  CloseHandle(file);
  DeleteFileW(name);
}

TEST_F(WindowsKeySourceTest, AWindowsKeysComeFirstAndKeepTheInputOpen) {
  Pipe pipe;
  WindowsKeySource keys(pipe.read, StreamKind::kPipe, break_, Utf8());
  KeyMailbox window;
  keys.Join(&window);
  pipe.Write("a");
  pipe.CloseWriter();
  window.Post(C('w'));
  EXPECT_EQ(keys.Read(), C('w'));
  EXPECT_EQ(keys.Read(), C('a'));
  // Standard input has ended, but the window is open: a wait, not the end.
  EXPECT_EQ(keys.Read(), std::nullopt);
  window.Post(C(keycode::kEsc));
  EXPECT_EQ(keys.Read(), C(keycode::kEsc));
  window.Close();
  EXPECT_EQ(keys.Read(), Key::End()) << "the window gone, so are the keys";
  keys.Join(nullptr);
}

TEST_F(WindowsKeySourceTest, ACtrlBreakEndsTheWaitWithoutAKey) {
  Pipe pipe;
  WindowsKeySource keys(pipe.read, StreamKind::kPipe, break_, Utf8());
  SetEvent(break_);
  EXPECT_EQ(keys.Read(), std::nullopt);
  pipe.Write("x");
  EXPECT_EQ(ReadAll(keys, 1), std::vector<Key>{C('x')}) << "the keys still come afterwards";
}

// Wine's pipes from Unix (a FIFO, a shell's pipe) tell no count of what they hold: their bytes
// are read on a thread of their own, and taking them never waits for what has not come. A late
// byte is news to wait for; the end comes after the bytes.
TEST(StreamReader, TakesWhatHasComeAndTellsWhenMoreComes) {
  Pipe pipe;
  StreamReader reader(pipe.read);
  bool ended = true;
  EXPECT_EQ(reader.Take(ended), "") << "nothing there, and no wait for it";
  EXPECT_FALSE(ended);
  std::thread late_writer([&pipe] {
    Sleep(1000);
    pipe.Write("x\xd0");
    pipe.CloseWriter();
  });
  std::string taken;
  while (!ended) {
    ASSERT_EQ(WaitForSingleObject(reader.arrived(), 20000), WAIT_OBJECT_0) << taken;
    taken += reader.Take(ended);
  }
  late_writer.join();
  EXPECT_EQ(taken, "x\xd0");
  EXPECT_EQ(reader.Take(ended), "");
  EXPECT_TRUE(ended) << "and ever after";
}

// It reads ahead only so far: a writer with more to give finds the pipe full until the program
// takes some.
TEST(StreamReader, ReadsAheadUpToABound) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 4096));
  StreamReader reader(read);
  const std::string plenty(1 << 20, 'a');
  std::thread writer([&] {
    DWORD written = 0;
    WriteFile(write, plenty.data(), static_cast<DWORD>(plenty.size()), &written, nullptr);
    CloseHandle(write);
  });
  Sleep(1000);
  bool ended = false;
  const std::string first = reader.Take(ended);
  EXPECT_GT(first.size(), 0u);
  EXPECT_LT(first.size(), plenty.size() / 4) << "kept before it is taken";
  std::size_t total = first.size();
  while (!ended) {
    ASSERT_EQ(WaitForSingleObject(reader.arrived(), 20000), WAIT_OBJECT_0) << total;
    total += reader.Take(ended).size();
  }
  writer.join();
  CloseHandle(read);
  EXPECT_EQ(total, plenty.size()) << "every byte, in the end";
}

}  // namespace
}  // namespace fourier
