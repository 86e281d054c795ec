// What a picture was drawn with, operation by operation: for pictures saved as drawings (SVG)
// rather than pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fourier {

// A line between two pixels, in a palette colour.
struct DrawnLine {
  std::uint8_t colour;
  std::int64_t x1, y1, x2, y2;
};

// A text in the 8x8 font, its top-left corner at (x, y), in UTF-8.
struct DrawnText {
  std::uint8_t colour;
  int x, y;
  std::string utf8;
};

// A run of pixels of a filled mask on one row: columns x ... x + length - 1.
struct DrawnRun {
  std::uint8_t colour;
  int x, y, length;
};

// The operations since the graphics mode was last set, in the order they were drawn (lines,
// texts and runs each in their own order; `order` tells which kind came when).
struct Drawing {
  enum class Kind : std::uint8_t { kLine, kText, kRuns };
  std::vector<Kind> order;  // kRuns: one filled mask, its runs the next `mask_runs` entry
  std::vector<DrawnLine> lines;
  std::vector<DrawnText> texts;
  std::vector<std::vector<DrawnRun>> masks;
  void Clear() {
    order.clear();
    lines.clear();
    texts.clear();
    masks.clear();
  }
};

}  // namespace fourier
