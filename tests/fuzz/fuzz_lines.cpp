// Fuzz target: segments anywhere in the 64-bit plane (of zero length, far away, along the edges)
// drawn on the screen and into pixel masks. Only on-screen pixels are ever touched, the screen
// and the masks agree, and a short segment has exactly the pixels of the whole unclipped line.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/graphics/screen.hpp"

namespace {

using fourier::kScreenHeight;
using fourier::kScreenWidth;
using fourier::fuzz::Check;

// The bytes of the input, read from the front; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint64_t Word(int bytes) {
    std::uint64_t word = 0;
    for (int i = 0; i < bytes; ++i) word = word << 8 | Next();
    return word;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A coordinate near the edges and the picture's landmarks, small, 32-bit or anything at all.
std::int64_t Coordinate(Bytes& bytes) {
  static constexpr std::array<std::int64_t, 12> kLandmarks = {0,
                                                              kScreenWidth - 1,
                                                              kScreenWidth,
                                                              kScreenHeight - 1,
                                                              kScreenHeight,
                                                              300,
                                                              200,
                                                              120,
                                                              280,
                                                              -4200,
                                                              4800,
                                                              INT64_MIN / 2};
  const std::uint8_t kind = bytes.Next();
  switch (kind % 4) {
    case 0:
      return kLandmarks[(kind / 4) % kLandmarks.size()] +
             static_cast<std::int8_t>(bytes.Next()) % 4;
    case 1:
      return static_cast<std::int16_t>(bytes.Word(2)) % 1200;
    case 2:
      return static_cast<std::int32_t>(bytes.Word(4));
    default:
      return static_cast<std::int64_t>(bytes.Word(8));
  }
}

struct Segment {
  std::int64_t x1, y1, x2, y2;
};

bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// The pixels (as indices y * 640 + x) of the whole line, every step walked without clipping
// (for short segments only). Left out of the coverage: the search is for the code under test,
// and tracing every comparison of this walk would slow it down several times.
__attribute__((no_sanitize("coverage"))) std::vector<std::size_t> WholeLine(const Segment& s) {
  std::vector<std::size_t> pixels;
  const std::int64_t dx = std::llabs(s.x2 - s.x1), dy = std::llabs(s.y2 - s.y1);
  const int sx = s.x2 < s.x1 ? -1 : 1, sy = s.y2 < s.y1 ? -1 : 1;
  const bool x_major = dx >= dy;
  const std::int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  std::int64_t x = s.x1, y = s.y1, error = 2 * minor - major;
  for (std::int64_t step = 0; step <= major; ++step) {
    if (OnScreen(x, y)) pixels.push_back(static_cast<std::size_t>(y * kScreenWidth + x));
    if (error > 0) {
      (x_major ? y : x) += x_major ? sy : sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    (x_major ? x : y) += x_major ? sx : sy;
  }
  std::sort(pixels.begin(), pixels.end());
  return pixels;
}

bool Short(const Segment& s) {
  constexpr std::int64_t kNear = 5000;
  for (const std::int64_t c : {s.x1, s.y1, s.x2, s.y2}) {
    if (c < -kNear || c > kNear) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  fourier::Screen screen;
  fourier::PixelMask masks[2];  // as two threads would draw them, merged afterwards
  // What the screen and the merged masks must hold: every pixel plotted, and no other.
  std::vector<std::uint8_t> plotted(kScreenWidth * kScreenHeight, 0);
  std::vector<std::uint8_t> white(kScreenWidth * kScreenHeight, fourier::kBlack);
  for (int index = 0; !bytes.empty() && index < 32; ++index) {
    Segment s{};
    s.x1 = Coordinate(bytes);
    s.y1 = Coordinate(bytes);
    const bool zero_length = bytes.Next() % 4 == 0;
    s.x2 = zero_length ? s.x1 : Coordinate(bytes);
    s.y2 = zero_length ? s.y1 : Coordinate(bytes);

    std::vector<std::size_t> line;
    fourier::RasterLine(s.x1, s.y1, s.x2, s.y2, [&](int x, int y) {
      Check(OnScreen(x, y));
      line.push_back(static_cast<std::size_t>(y) * kScreenWidth + x);
    });
    std::sort(line.begin(), line.end());
    Check(std::adjacent_find(line.begin(), line.end()) == line.end());  // no pixel twice
    const auto has = [&line](std::int64_t x, std::int64_t y) {
      return std::binary_search(line.begin(), line.end(), y * kScreenWidth + x);
    };
    if (s.x1 == s.x2 && s.y1 == s.y2) Check(line.size() == (OnScreen(s.x1, s.y1) ? 1u : 0u));
    if (OnScreen(s.x1, s.y1)) Check(has(s.x1, s.y1));
    if (OnScreen(s.x2, s.y2)) Check(has(s.x2, s.y2));
    if (Short(s)) Check(line == WholeLine(s));
    for (const std::size_t i : line) {
      plotted[i] = 1;
      white[i] = fourier::kWhite;
    }

    screen.Line(s.x1, s.y1, s.x2, s.y2);
    masks[index % 2].Line(s.x1, s.y1, s.x2, s.y2);
  }
  masks[0].Merge(masks[1]);
  const auto pixels = screen.pixels();
  const auto bits = masks[0].bits();
  Check(std::equal(pixels.begin(), pixels.end(), white.begin(), white.end()));
  Check(std::equal(bits.begin(), bits.end(), plotted.begin(), plotted.end()));
  return 0;
}
