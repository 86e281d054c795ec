// Decoders of the terminal picture protocols, for the tests: kitty's chunks and base64 here,
// sixel through libsixel's sixel2png.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"

namespace fourier::testing {

inline std::string DecodeBase64(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The image data of the last complete kitty image in a byte stream: its chunks' payloads from
// the last "a=T" to the chunk with m=0, base64-decoded.
inline std::string DecodeKittyImage(const std::string& stream) {
  const std::size_t start = stream.rfind("\x1b_Ga=T");
  if (start == std::string::npos) return {};
  std::string data;
  for (std::size_t at = start; at != std::string::npos && at < stream.size();) {
    const std::size_t semicolon = stream.find(';', at);
    const std::size_t end = stream.find("\x1b\\", semicolon);
    if (semicolon == std::string::npos || end == std::string::npos) return {};
    const std::string keys = stream.substr(at, semicolon - at);
    data += stream.substr(semicolon + 1, end - semicolon - 1);
    if (keys.find("m=0") != std::string::npos) return DecodeBase64(data);
    at = stream.find("\x1b_G", end);
  }
  return {};
}

// The last sixel image in a byte stream, decoded by sixel2png.
inline RgbPicture DecodeSixel(const std::string& stream) {
  const std::size_t start = stream.rfind("\x1bP");
  const std::size_t end = stream.find("\x1b\\", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  char dir_template[] = "/tmp/fourier-sixel-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return {};
  const std::string dir = dir_template;
  {
    std::ofstream six(dir + "/in.six", std::ios::binary);
    six << stream.substr(start, end + 2 - start);
  }
  const std::string command =
      "sixel2png -i " + dir + "/in.six -o " + dir + "/out.png >/dev/null 2>&1";
  RgbPicture picture;
  if (std::system(command.c_str()) == 0) picture = ReadRgbPng(dir + "/out.png");
  std::remove((dir + "/in.six").c_str());
  std::remove((dir + "/out.png").c_str());
  rmdir(dir.c_str());
  return picture;
}

// Whether a decoded colour is the palette colour, within the rounding of sixel's percentages.
inline bool CloseTo(const std::uint8_t* rgb, Rgb expected) {
  auto near = [](int a, int b) { return a - b <= 3 && b - a <= 3; };
  return near(rgb[0], expected.r) && near(rgb[1], expected.g) && near(rgb[2], expected.b);
}

}  // namespace fourier::testing
