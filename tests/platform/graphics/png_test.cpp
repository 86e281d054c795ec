// The PNG files of a picture: the stored encoding a build without libpng writes reads back as
// the compressed one; the saver's file names.
#include "platform/graphics/png.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"

namespace fourier {
namespace {

// What a build without libpng saves: libpng reads back the same pixels and palette as from the
// compressed encoding, whether the rows fill many stored blocks, one, or one row spans several.
TEST(StoredPng, ReadsBackAsTheCompressedOne) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{kScreenWidth, kScreenHeight}, Size{1, 1}, Size{70000, 2}}) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width) * size.height);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = (i * 7 + i / 640) % 16;
    const std::string stored = EncodeStoredPng(indices, size.width, size.height);
    const std::string compressed = EncodePng(indices, size.width, size.height);
    const auto read = [](std::string bytes) {
      return testing::ReadClosing<testing::PngPicture>(fmemopen(bytes.data(), bytes.size(), "rb"),
                                                       testing::ReadPngFrom);
    };
    const testing::PngPicture from_stored = read(stored);
    const testing::PngPicture from_compressed = read(compressed);
    ASSERT_EQ(from_stored.width, size.width);
    ASSERT_EQ(from_stored.height, size.height);
    EXPECT_TRUE(from_stored.indices == indices) << size.width << "x" << size.height;
    EXPECT_EQ(from_stored.palette, from_compressed.palette);
    EXPECT_EQ(from_stored.palette.size(), 16u);
    // Stored blocks hold each byte once, plus the row filters and the framing.
    EXPECT_GT(stored.size(), indices.size() + size.height);
  }
}

// The pictures of the display modes are picture-NAME.png; those of the exploring name their kind
// themselves. A picture shown again is written again.
TEST(PictureSaver, NamesTheFilesByThePictures) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fourier-png-test-" + std::to_string(::getpid()));
  std::filesystem::create_directory(dir);
  PictureSaver saver(dir.string());
  Screen screen;
  screen.Reset();
  for (const char* name : {"all", "3", "explore-3", "spectrum-0", "explore-3"}) {
    saver.PictureFinished(screen, name);
  }
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files.insert(entry.path().filename().string());
  }
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(saver.all_saved());
  EXPECT_EQ(files, (std::set<std::string>{"picture-all.png", "picture-3.png", "explore-3.png",
                                          "spectrum-0.png"}));
}

}  // namespace
}  // namespace fourier
