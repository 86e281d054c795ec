// Kitty, sixel and iTerm2 images of the exact pixels (the symbols are in symbols_image.cpp).
#include "platform/presenters/terminal_images/terminal_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "platform/graphics/png.hpp"
#include "platform/graphics/screen.hpp"

namespace fourier {
namespace {

// How much taller than wide a pixel of the 640x350 screen looked on a 4:3 display.
constexpr double kPixelAspect = (640.0 * 3 / 4) / 350.0;

// The scales tried, largest first: each keeps the pixel aspect close to kPixelAspect.
constexpr std::array<PixelScale, 3> kAspectScales = {{{4, 5}, {3, 4}, {2, 3}}};
// Stops the build if a scale strays 15% or more from the aspect of about 1.371. The present ones
// give 1.25, 1.333 and 1.5.
static_assert(std::all_of(kAspectScales.begin(), kAspectScales.end(), [](PixelScale scale) {
  const double aspect = static_cast<double>(scale.y) / scale.x;
  return aspect > kPixelAspect * 0.85 && aspect < kPixelAspect * 1.15;
}));

// Appends `count` repetitions of a sixel character, run-length coded where that is shorter.
// Appends the numbers separated by semicolons.
void AppendNumbers(std::string& out, std::initializer_list<int> numbers) {
  bool first = true;
  for (const int number : numbers) {
    if (!first) out += ';';
    first = false;
    // Room for the longest 32-bit int, 11 characters with its sign, and the terminating null.
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", number);
    out.append(digits, static_cast<std::size_t>(length));
  }
}

// Four equal sixels take three characters as "!4~"; at three the coded form saves nothing. A count
// of 0 appends nothing.
void AppendSixelRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    AppendNumbers(out, {count});
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// Adding 127 rounds to the nearest percent: 170 gives 67, where plain division would give 66. 255
// still gives exactly 100.
int Percent(std::uint8_t channel) {
  return (channel * 100 + 127) / 255;
}

}  // namespace

// Repeats pixels without blending, so the result holds only palette indices. Both scales must be
// at least 1, since they divide, and `indices` must hold width * height entries. With scales 2 and
// 3, target pixel (3, 4) reads source pixel (1, 1).
ScaledPicture ScalePicture(std::span<const std::uint8_t> indices, int width, int height,
                           int scale_x, int scale_y) {
  ScaledPicture picture{width * scale_x, height * scale_y, {}};
  picture.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* source = indices.data() + static_cast<std::size_t>(y / scale_y) * width;
    std::uint8_t* target = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) target[x] = source[x / scale_x];
  }
  return picture;
}

// On the 640x350 screen the scales need 2560x1750, 1920x1400 and 1280x1050 pixels, so 1900x1200
// gets 2 by 3. The 1:1 fallback is returned even where the picture does not fit.
PixelScale ChoosePixelScale(int avail_width, int avail_height) {
  for (const PixelScale scale : kAspectScales) {
    if (kScreenWidth * scale.x <= avail_width && kScreenHeight * scale.y <= avail_height) {
      return scale;
    }
  }
  return {1, 1};
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The exact length, padding included: 4 bytes give 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    const unsigned b1 = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    // Missing bytes count as zero and their digits become '=': the single byte "M" (0x4D) encodes
    // as "TQ==".
    const unsigned b2 = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const unsigned triple = (b0 << 16) | (b1 << 8) | b2;
    out += kDigits[(triple >> 18) & 63];
    out += kDigits[(triple >> 12) & 63];
    out += left > 1 ? kDigits[(triple >> 6) & 63] : '=';
    out += left > 2 ? kDigits[triple & 63] : '=';
  }
  return out;
}

std::string EncodeKitty(const ScaledPicture& picture) {
  // A PNG sent in chunks of 4096 base64 characters; q=2 keeps the terminal from answering on
  // standard input.
  const std::string data = Base64(EncodePng(picture.indices, picture.width, picture.height));
  constexpr std::size_t kChunk = 4096;
  std::string out;
  // The `at == 0` test sends one closing chunk even for empty data. 10000 characters go out as
  // 4096, 4096 and 1808, with m=1, m=1 and m=0. The chunk size must stay a multiple of 4, so that
  // no base64 group is split.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    // Only the first chunk says what is sent and how; the following ones carry just the m flag.
    if (at == 0) out += "a=T,f=100,q=2,";
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string EncodeSixel(const ScaledPicture& picture) {
  // Square pixels (raster attributes 1:1) and the 16 palette colours in percent.
  std::string out = "\x1bP0;1;0q\"1;1;";
  AppendNumbers(out, {picture.width, picture.height});
  for (int c = 0; c < 16; ++c) {
    const Rgb rgb = kDefaultPalette[c];
    out += '#';
    // The 2 selects RGB, whose channels sixel takes as 0 to 100.
    AppendNumbers(out, {c, 2, Percent(rgb.r), Percent(rgb.g), Percent(rgb.b)});
  }
  // A sixel character holds six rows, so the picture goes out in bands of six; 350 rows make 59
  // bands, the last with two rows.
  for (int band = 0; band < picture.height; band += 6) {
    std::array<bool, 16> used{};
    for (int y = band; y < std::min(band + 6, picture.height); ++y) {
      // Indices must be below 16, as they address the array directly.
      for (int x = 0; x < picture.width; ++x) used[picture.indices[y * picture.width + x]] = true;
    }
    bool first = true;
    // Each colour present gets its own pass over the band. Columns without it are sent as '?',
    // which sets no pixel, so the passes add up without overwriting each other.
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      if (!first) out += '$';  // back to the band's start for the next colour
      first = false;
      out += '#';
      AppendNumbers(out, {c});
      char run = 0;
      int count = 0;
      for (int x = 0; x < picture.width; ++x) {
        int bits = 0;
        for (int row = 0; row < 6 && band + row < picture.height; ++row) {
          if (picture.indices[(band + row) * picture.width + x] == c) bits |= 1 << row;
        }
        // The top row is the lowest bit: rows 0 and 2 give 5 and so 'D'. All six give 63, which is
        // '~'.
        const char sixel = static_cast<char>('?' + bits);
        // The count test keeps the initial zero in `run` from being written before the first
        // column.
        if (sixel != run && count > 0) {
          AppendSixelRun(out, run, count);
          count = 0;
        }
        run = sixel;
        ++count;
      }
      // The loop writes a run only when the sixel changes, so the last one is still due here.
      AppendSixelRun(out, run, count);
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string EncodeIterm2(const ScaledPicture& picture) {
  const std::string png = EncodePng(picture.indices, picture.width, picture.height);
  // The size is that of the PNG before base64. Width and height are given in pixels, with the
  // aspect setting off, so the terminal shows the scaled shape as it is.
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
         ";width=" + std::to_string(picture.width) + "px;height=" + std::to_string(picture.height) +
         "px;preserveAspectRatio=0:" + Base64(png) + "\a";
}

// Fits a 4:3 picture by width first, then by height if that is too tall. 80 columns, 24 rows and
// an aspect of 2 want 30 rows, so the height becomes 24 and the width 24 * 4 / 3 * 2 = 64.
SymbolCells FitSymbolCells(int columns, int free_rows, double cell_aspect) {
  // At most one cell for every two screen pixels each way.
  constexpr int kMostColumns = kScreenWidth / 2, kMostRows = kScreenHeight / 2;
  // A terminal that gives odd pixel sizes still gets a picture of a sensible shape.
  const double aspect = std::isfinite(cell_aspect) ? std::clamp(cell_aspect, 0.5, 4.0) : 2.0;
  const double width = std::clamp(columns, 1, kMostColumns);
  const double height = std::clamp(free_rows, 1, kMostRows);
  double fitted_columns = width, fitted_rows = width * 3.0 / 4.0 / aspect;
  if (fitted_rows > height) {
    fitted_rows = height;
    fitted_columns = std::min(width, height * 4.0 / 3.0 * aspect);
  }
  // Rounding can reach 0: one column at aspect 2 wants 0.375 rows, and still gets one.
  return {std::max(1, static_cast<int>(std::lround(fitted_columns))),
          std::max(1, static_cast<int>(std::lround(fitted_rows)))};
}

}  // namespace fourier
