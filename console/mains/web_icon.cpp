// The picture the page's icons are made of, drawn by the program itself at build time: mode 1
// for l = 1, n = 7, as a run with those answers draws it. Written to the file named by the only
// argument as the 48 bytes of the palette (r, g, b) and then the 640x350 palette indices.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dialogue.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/key_source.hpp"
#include "platform/text_console/null_devices.hpp"

namespace fourier {
namespace {

constexpr std::string_view kAnswers = "1\r7\r1";

// The answers as keys, then the end of the input.
class AnswerKeys : public KeySource {
 public:
  std::optional<Key> Read() override { return Next(); }
  std::optional<Key> ReadIfReady() override { return Next(); }

 private:
  Key Next() {
    return next_ < kAnswers.size() ? Key::Char(static_cast<unsigned char>(kAnswers[next_++]))
                                   : Key::End();
  }
  std::size_t next_ = 0;
};

// Keeps the last finished picture.
class LastPicture : public PictureObserver {
 public:
  void PictureFinished(const Screen& screen, std::string_view) override {
    pixels.assign(screen.pixels().begin(), screen.pixels().end());
  }
  std::vector<std::uint8_t> pixels;
};

bool WritePicture(const char* path, const std::vector<std::uint8_t>& pixels) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool written = true;
  for (const Rgb& colour : kDefaultPalette) {
    const std::uint8_t rgb[3] = {colour.r, colour.g, colour.b};
    written = written && std::fwrite(rgb, 1, 3, file) == 3;
  }
  written = written && std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace
}  // namespace fourier

// A tool of the build: what could escape is std::bad_alloc, and std::terminate then fails the
// build, as it should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  using namespace fourier;
  if (argc != 2) {
    std::fputs("usage: fourier_icon FILE\n", stderr);
    return 2;
  }
  AnswerKeys keys;
  NoOutput text;  // the dialogue's text goes nowhere; the run takes no time
  NoClock clock;
  Console console(keys, text, clock);
  Graphics graphics(console);
  LastPicture picture;
  graphics.AddObserver(picture);
  SeriesSetup setup;
  const int code = RunToTheEnd(console, graphics, setup, Framing::kFixed);
  if (code != 0 || picture.pixels.size() != std::size_t{kScreenWidth} * kScreenHeight) {
    std::fprintf(stderr, "fourier_icon: the run drew no picture (exit code %d)\n", code);
    return 1;
  }
  if (!WritePicture(argv[1], picture.pixels)) {
    std::fprintf(stderr, "fourier_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
