// The language of the texts, run as the built program: --lang and FOURIER_LANG, never the locale;
// the English dialogue and picture; Russian with a note when the English catalogue is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "png_reader.hpp"
#include "process.hpp"
#include "text_picture.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;
using testing::TextAlone;

// Takes a name relative to the tests directory, so one helper serves both the golden recordings
// and the teaching texts.
std::string Fixture(const std::string& name) {
  return Contents(fs::path(FOURIER_TESTS_DIR) / name);
}

const std::string kRussianDialogue = "golden/l1-n3-all.out";  // 1, 3 and key 1, recorded

class LanguageTest : public testing::TempDirTest {};

TEST_F(LanguageTest, EnglishDialogueThroughAPipeIsTheFixture) {
  const std::string english = Fixture("teaching/l1-n3-en.out");
  // An empty expectation would match a run that printed nothing, so the test stops here first.
  ASSERT_FALSE(english.empty());
  struct Way {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };
  const Way ways[] = {
      {{"--lang=en"}, {}},
      {{"--lang", "en"}, {"FOURIER_LANG=ru"}},  // the command line over the variable
      {{}, {"FOURIER_LANG=en"}},
  };
  for (const Way& way : ways) {
    std::vector<std::string> arguments = way.arguments;
    // Appended last so that arguments[0] in the failure message is the language option when there
    // is one. The third way starts with an empty list, and this push is what makes that index
    // valid.
    arguments.push_back("--display=none");
    const ProcessResult run = RunProgram(arguments, "1\n3\n1", way.environment);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, english) << arguments[0];
    // A fall-back to Russian would leave a note here, so silence also shows that the catalogue was
    // found and accepted.
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(LanguageTest, TheLocaleNeverChoosesTheLanguage) {
  const std::vector<std::string> english_locale = {"LANGUAGE=en", "LANG=en_US.UTF-8",
                                                   "LC_MESSAGES=en_US.UTF-8"};
  // The first list leaves the language unset, which must mean Russian even with all three locale
  // variables asking for English; the second names Russian outright.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--display=none"}, {"--display=none", "--lang=ru"}}) {
    const ProcessResult run = RunProgram(arguments, "1\n3\n1", english_locale);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, Fixture(kRussianDialogue));
  }
}

// The built English catalogue with the "Se" of "Set the interval" replaced by an overlong "S"
// (C1 93): two bytes for two, so that only the UTF-8 is wrong.
std::string CatalogueWithAnOverlongForm() {
  std::string bytes = Contents(FOURIER_ENGLISH_MO);
  const std::size_t at = bytes.find("Set the interval");
  // C1 93 decodes to 1 * 64 + 19 = 83, the code of "S", which UTF-8 allows only as one byte.
  // Keeping the length leaves the catalogue's string offsets and lengths true. If the text is not
  // found the bytes come back unchanged, which the caller's ASSERT_NE catches.
  if (at != std::string::npos) bytes.replace(at, 2, "\xC1\x93");
  return bytes;
}

TEST_F(LanguageTest, AMissingOrDamagedCatalogueFallsBackToRussianWithANote) {
  // A folder of catalogues whose English one is made by `make` at the path it is given.
  const auto catalogue_dir = [this](const char* name, auto make) {
    const fs::path dir = dir_ / name;
    fs::create_directories(dir / "en" / "LC_MESSAGES");
    // The parent folders must exist by now, since make creates only the last entry: a plain file,
    // a FIFO or a symbolic link.
    make(dir / "en" / "LC_MESSAGES" / "fourier.mo");
    return dir;
  };
  const auto holding = [](const std::string& bytes) {
    // The bytes are captured by copy because the returned lambda outlives the argument, which is a
    // temporary for "not a catalogue".
    return [bytes](const fs::path& file) { std::ofstream(file, std::ios::binary) << bytes; };
  };
  const std::string overlong = CatalogueWithAnOverlongForm();
  ASSERT_NE(overlong, Contents(FOURIER_ENGLISH_MO));
  struct Case {
    fs::path locale_dir;
    std::string note;
  };
  // The folders are made while this array is initialised, each under its own name. The one called
  // "empty" is never created, so that case looks in a path that does not exist.
  const Case cases[] = {
      {dir_ / "empty", "no English texts found (looked for " + (dir_ / "empty").string()},
      {catalogue_dir("damaged", holding("not a catalogue")),
       "fourier.mo: not a compiled message catalogue; the texts stay Russian"},
      {catalogue_dir("overlong", holding(overlong)),
       "fourier.mo: the catalogue has text that is not well-formed UTF-8; the texts stay Russian"},
      // Files nobody would install, which must neither hang the start nor be read for ever.
      {catalogue_dir("fifo", [](const fs::path& file) { mkfifo(file.c_str(), 0600); }),
       "fourier.mo: it is a FIFO, not a regular file; the texts stay Russian"},
      {catalogue_dir("zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }),
       "fourier.mo: it is a device, not a regular file; the texts stay Russian"},
      {catalogue_dir("huge",
                     [](const fs::path& file) {
                       // resize_file needs an existing file, so an empty one is created first.
                       std::ofstream(file) << "";
                       // 2 << 20 is 2097152 bytes, twice the limit quoted in the note.
                       fs::resize_file(file, 2 << 20);  // sparse: no room taken
                     }),
       "fourier.mo: it is larger than 1048576 bytes; the texts stay Russian"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = testing::Child({"--lang=en", "--display=none"}, "1\n3\n1",
                                             {"FOURIER_LOCALEDIR=" + c.locale_dir.string()})
                                  .Wait(20000);
    // A bad catalogue costs only the translation: the dialogue still runs to its normal end.
    EXPECT_EQ(run.exit_code, 0) << c.locale_dir;
    EXPECT_EQ(run.out, Fixture(kRussianDialogue)) << c.locale_dir;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.err.rfind("fourier: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
  }
}

TEST_F(LanguageTest, UnknownLanguageIsAUsageError) {
  const ProcessResult argument = RunProgram({"--lang=de"}, "1\n3\n1");
  const ProcessResult variable = RunProgram({}, "1\n3\n1", {"FOURIER_LANG=fr"});
  for (const ProcessResult& run : {argument, variable}) {
    EXPECT_EQ(run.exit_code, 2);
    // Not even the first prompt appears, so the language is checked before the dialogue, whichever
    // way it was given.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("unknown language"), std::string::npos) << run.err;
  }
}

TEST_F(LanguageTest, ThePictureOfModeTwoShowsTheEnglishMessage) {
  const std::string message = "Press Enter to draw the next graph. ";
  // The input is l = 1, n = 1 and mode 2, then one Enter for each of the pictures of orders 0 and
  // 1.
  const ProcessResult run = RunProgram(
      {"--lang=en", "--display=none", "--save-pictures=" + dir_.string()}, "1\n1\n2\n\n");
  ASSERT_EQ(run.exit_code, 0);
  const Screen expected = TextAlone(10, 10, message, kYellow);
  for (const char* order : {"0", "1"}) {
    const testing::PngPicture picture = ReadPng(Saved(order));
    ASSERT_EQ(picture.width, kScreenWidth) << order;
    int ink = 0;
    for (int y = 10; y < 18; ++y) {
      // The message is plain ASCII, so its size in bytes is its number of 8-pixel glyphs: 36 of
      // them, covering columns 10 to 297.
      for (int x = 10; x < 10 + 8 * static_cast<int>(message.size()); ++x) {
        const bool set = expected.Pixel(x, y) == kYellow;
        ink += set;
        // Compared both ways: a missing glyph pixel fails, and so does a stray yellow one, such as
        // a curve crossing the text.
        EXPECT_EQ(picture.At(x, y) == kYellow, set) << order << " at " << x << "," << y;
      }
    }
    // Without a minimum of ink, a blank expected screen would agree with a picture that has no
    // message.
    EXPECT_GT(ink, 100);
  }
}

}  // namespace
}  // namespace fourier
