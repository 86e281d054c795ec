// The sixel picture's palette: each of the 16 colours as the exact rounding of its channels to
// percent, which is all a sixel colour can say (0xAA is 66.67 %: 67; 0x55 is 33.33 %: 33).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/screen.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"

namespace fourier {
namespace {

// The colour definitions "#C;2;R;G;B" of an encoded picture, in their order (a "#C" alone
// selects a colour for the pixels that follow).
std::vector<std::array<int, 4>> PaletteEntries(const std::string& sixel) {
  std::vector<std::array<int, 4>> entries;
  for (std::size_t at = sixel.find('#'); at != std::string::npos; at = sixel.find('#', at)) {
    std::vector<int> numbers;
    ++at;
    for (;;) {
      std::size_t end = at;
      while (end < sixel.size() && sixel[end] >= '0' && sixel[end] <= '9') ++end;
      if (end == at) break;
      numbers.push_back(std::stoi(sixel.substr(at, end - at)));
      at = end;
      if (at == sixel.size() || sixel[at] != ';') break;
      ++at;
    }
    if (numbers.size() == 5 && numbers[1] == 2) {
      entries.push_back({numbers[0], numbers[2], numbers[3], numbers[4]});
    }
  }
  return entries;
}

TEST(SixelPalette, EachColourIsItsChannelsRoundedToPercent) {
  // Worked out by hand from the 16 colours' channels 0x00, 0x55, 0xAA and 0xFF.
  const std::array<std::array<int, 3>, 16> kPercent = {{
      {0, 0, 0},        // black
      {0, 0, 67},       // blue
      {0, 67, 0},       // green
      {0, 67, 67},      // cyan
      {67, 0, 0},       // red
      {67, 0, 67},      // magenta
      {67, 33, 0},      // brown
      {67, 67, 67},     // light grey
      {33, 33, 33},     // dark grey
      {33, 33, 100},    // light blue
      {33, 100, 33},    // light green
      {33, 100, 100},   // light cyan
      {100, 33, 33},    // light red
      {100, 33, 100},   // light magenta
      {100, 100, 33},   // yellow
      {100, 100, 100},  // white
  }};
  const ScaledPicture picture{2, 1, {kBlack, kWhite}};
  const std::vector<std::array<int, 4>> entries = PaletteEntries(EncodeSixel(picture));
  ASSERT_EQ(entries.size(), 16u);
  for (int c = 0; c < 16; ++c) {
    const Rgb rgb = kDefaultPalette[c];
    const std::array<int, 3> channels = {rgb.r, rgb.g, rgb.b};
    EXPECT_EQ(entries[c][0], c);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(entries[c][i + 1], kPercent[c][i]) << "colour " << c << ", channel " << i;
      // The table is the palette's: the nearest percent to each channel.
      EXPECT_EQ(kPercent[c][i], std::lround(channels[i] * 100.0 / 255.0)) << "colour " << c;
    }
  }
}

}  // namespace
}  // namespace fourier
