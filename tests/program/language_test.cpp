// The language of the texts, run as the built program: --lang and FOURIER_LANG, never the locale;
// the English dialogue and picture; Russian with a note when the English catalogue is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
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

std::string Fixture(const std::string& name) {
  return Contents(fs::path(FOURIER_TESTS_DIR) / name);
}

const std::string kRussianDialogue = "golden/l1-n3-all.out";  // 1, 3 and key 1, recorded

class LanguageTest : public testing::TempDirTest {};

TEST_F(LanguageTest, EnglishDialogueThroughAPipeIsTheFixture) {
  const std::string english = Fixture("teaching/l1-n3-en.out");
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
    arguments.push_back("--display=none");
    const ProcessResult run = RunProgram(arguments, "1\n3\n1", way.environment);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, english) << arguments[0];
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(LanguageTest, TheLocaleNeverChoosesTheLanguage) {
  const std::vector<std::string> english_locale = {"LANGUAGE=en", "LANG=en_US.UTF-8",
                                                   "LC_MESSAGES=en_US.UTF-8"};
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
  if (at != std::string::npos) bytes.replace(at, 2, "\xC1\x93");
  return bytes;
}

TEST_F(LanguageTest, AMissingOrDamagedCatalogueFallsBackToRussianWithANote) {
  // A folder of catalogues whose English one is made by `make` at the path it is given.
  const auto catalogue_dir = [this](const char* name, auto make) {
    fs::path dir = dir_ / name;
    fs::create_directories(dir / "en" / "LC_MESSAGES");
    make(dir / "en" / "LC_MESSAGES" / "fourier.mo");
    return dir;
  };
  const auto holding = [](const std::string& bytes) {
    return [bytes](const fs::path& file) { std::ofstream(file, std::ios::binary) << bytes; };
  };
  const std::string overlong = CatalogueWithAnOverlongForm();
  ASSERT_NE(overlong, Contents(FOURIER_ENGLISH_MO));
  struct Case {
    fs::path locale_dir;
    std::string note;
  };
  const Case cases[] = {
      {dir_ / "empty", "no English texts found (looked for '" + (dir_ / "empty").string() +
                           "/en/LC_MESSAGES/fourier.mo'); the texts stay Russian\n"},
      {catalogue_dir("damaged", holding("not a catalogue")),
       "/fourier.mo': not a compiled message catalogue; the texts stay Russian\n"},
      {catalogue_dir("overlong", holding(overlong)),
       "/fourier.mo': the catalogue has text that is not well-formed UTF-8; the texts stay "
       "Russian\n"},
      // Files nobody would install, which must neither hang the start nor be read for ever.
      {catalogue_dir("fifo", [](const fs::path& file) { mkfifo(file.c_str(), 0600); }),
       "/fourier.mo': it is a FIFO, not a regular file; the texts stay Russian\n"},
      {catalogue_dir("zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }),
       "/fourier.mo': it is a device, not a regular file; the texts stay Russian\n"},
      {catalogue_dir("huge",
                     [](const fs::path& file) {
                       std::ofstream(file) << "";
                       fs::resize_file(file, 2 << 20);  // sparse: no room taken
                     }),
       "/fourier.mo': it is larger than 1048576 bytes; the texts stay Russian\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = testing::Child({"--lang=en", "--display=none"}, "1\n3\n1",
                                             {"FOURIER_LOCALEDIR=" + c.locale_dir.string()})
                                  .Wait(20000);
    EXPECT_EQ(run.exit_code, 0) << c.locale_dir;
    EXPECT_EQ(run.out, Fixture(kRussianDialogue)) << c.locale_dir;
    EXPECT_EQ(run.err.rfind("fourier: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
  }
}

// po/en.po with the translation `msgstr "FROM` begun as `msgstr "TO` instead, in a folder of
// catalogues of its own: compiled by msgfmt as the build compiles the real one.
fs::path CompiledCatalogue(const fs::path& dir, const std::string& from, const std::string& to) {
  std::string po = Contents(fs::path(FOURIER_TESTS_DIR) / ".." / "po" / "en.po");
  const std::size_t at = po.find("msgstr \"" + from);
  if (at == std::string::npos) return {};
  po.replace(at, 8 + from.size(), "msgstr \"" + to);
  const fs::path folder = dir / "en" / "LC_MESSAGES";
  fs::create_directories(folder);
  std::ofstream(dir / "en.po", std::ios::binary) << po;
  const std::string command = std::string(FOURIER_MSGFMT) +
                              " --check --output-file=" + (folder / "fourier.mo").string() + " " +
                              (dir / "en.po").string();
  if (std::system(command.c_str()) != 0) return {};
  return dir;
}

// A translation's control bytes would reach the terminal, or its title, as they are: such a
// catalogue is refused like a damaged one, and nothing of it is written.
TEST_F(LanguageTest, ACatalogueWhoseTextsHoldControlsIsRefused) {
  struct Case {
    const char* name;
    std::string from, to;  // the start of a translation and, in PO's escapes, what replaces it
  };
  const Case cases[] = {
      {"an OSC 52 that sets the clipboard", "Set the interval",
       "\\033]52;c;aGk=\\aSet the interval"},
      {"a C1 CSI (U+009B) in the window's title", "Fourier series: S_{k} of {n}",
       "Fourier series: S_{k} of {n}\xC2\x9B"
       "2J"},
      {"a tab", "Fourier series: ", "Fourier\\tseries: "},
  };
  const ProcessResult russian = RunProgram({"--display=none"}, "1\n3\n1");
  for (const Case& c : cases) {
    const fs::path dir = CompiledCatalogue(dir_ / std::to_string(&c - cases), c.from, c.to);
    ASSERT_FALSE(dir.empty()) << c.name << ": msgfmt made no catalogue";
    const ProcessResult run = RunProgram({"--lang=en", "--display=none"}, "1\n3\n1",
                                         {"FOURIER_LOCALEDIR=" + dir.string()});
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.out, russian.out) << c.name;
    EXPECT_EQ(run.err, "fourier: '" + (dir / "en" / "LC_MESSAGES" / "fourier.mo").string() +
                           "': the catalogue has control characters in its texts; the texts "
                           "stay Russian\n")
        << c.name;
  }
  // The same way, a translation without them is taken.
  const fs::path plain = CompiledCatalogue(dir_ / "plain", "Set the interval", "Give the interval");
  ASSERT_FALSE(plain.empty());
  const ProcessResult run = RunProgram({"--lang=en", "--display=none"}, "1\n3\n1",
                                       {"FOURIER_LOCALEDIR=" + plain.string()});
  EXPECT_EQ(run.out.rfind("Give the interval (-l,l). Enter the number l. ", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

// Runs the program copied to `program` (the tests run the one FOURIER_BINARY names).
ProcessResult RunProgramAt(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& input) {
  const char* named = std::getenv("FOURIER_BINARY");
  const std::string named_before = named != nullptr ? named : "";
  setenv("FOURIER_BINARY", program.c_str(), 1);
  ProcessResult run = RunProgram(arguments, input);
  if (named != nullptr) {
    setenv("FOURIER_BINARY", named_before.c_str(), 1);
  } else {
    unsetenv("FOURIER_BINARY");
  }
  return run;
}

// The folders a note names come from a variable or from where the program was put: quoted as
// every setting is, so that their bytes cannot act on the terminal.
TEST_F(LanguageTest, TheFoldersInTheNotesAreQuoted) {
  const std::string odd = "x\x1B]52;c;aGk=\x07y";
  const std::string quoted = "x\\x1B]52;c;aGk=\\x07y";
  // FOURIER_LOCALEDIR without a catalogue, then with a damaged one.
  const fs::path locale = dir_ / odd;
  fs::create_directories(locale);
  const std::string file = "/en/LC_MESSAGES/fourier.mo'";
  const ProcessResult missing = RunProgram({"--lang=en", "--display=none"}, "1\n3\n1",
                                           {"FOURIER_LOCALEDIR=" + locale.string()});
  EXPECT_EQ(missing.err, "fourier: no English texts found (looked for '" + dir_.string() + "/" +
                             quoted + file + "); the texts stay Russian\n");
  fs::create_directories(locale / "en" / "LC_MESSAGES");
  std::ofstream(locale / "en" / "LC_MESSAGES" / "fourier.mo") << "not a catalogue";
  const ProcessResult damaged = RunProgram({"--lang=en", "--display=none"}, "1\n3\n1",
                                           {"FOURIER_LOCALEDIR=" + locale.string()});
  EXPECT_EQ(damaged.err, "fourier: '" + dir_.string() + "/" + quoted + file +
                             ": not a compiled message catalogue; the texts stay Russian\n");
  // The program in such a folder, a damaged catalogue beside it (<dir>/../locale).
  const fs::path bin = dir_ / "install" / odd;
  fs::create_directories(bin);
  fs::copy_file(testing::ProgramPath(), bin / "fourier");
  fs::create_directories(dir_ / "install" / "locale" / "en" / "LC_MESSAGES");
  std::ofstream(dir_ / "install" / "locale" / "en" / "LC_MESSAGES" / "fourier.mo") << "damaged";
  const ProcessResult beside =
      RunProgramAt((bin / "fourier").string(), {"--lang=en", "--display=none"}, "1\n3\n1");
  EXPECT_EQ(beside.err, "fourier: '" + dir_.string() + "/install/" + quoted + "/../locale" + file +
                            ": not a compiled message catalogue; the texts stay Russian\n");
  for (const ProcessResult* run : {&missing, &damaged, &beside}) {
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->out, Fixture(kRussianDialogue));
    EXPECT_EQ(run->err.find('\x1B'), std::string::npos) << run->err;
  }
}

// An empty FOURIER_LOCALEDIR names no folder: the catalogue is looked for as without it.
TEST_F(LanguageTest, AnEmptyLocaleDirIsAsIfUnset) {
  const ProcessResult run =
      RunProgram({"--lang=en", "--display=none"}, "1\n3\n1", {"FOURIER_LOCALEDIR="});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, Fixture("teaching/l1-n3-en.out"));
  EXPECT_EQ(run.err, "");
}

TEST_F(LanguageTest, UnknownLanguageIsAUsageError) {
  const ProcessResult argument = RunProgram({"--lang=de"}, "1\n3\n1");
  const ProcessResult variable = RunProgram({}, "1\n3\n1", {"FOURIER_LANG=fr"});
  for (const ProcessResult& run : {argument, variable}) {
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("unknown language"), std::string::npos) << run.err;
  }
}

TEST_F(LanguageTest, ThePictureOfModeTwoShowsTheEnglishMessage) {
  const std::string message = "Press Enter to draw the next graph. ";
  const ProcessResult run = RunProgram(
      {"--lang=en", "--display=none", "--save-pictures=" + dir_.string()}, "1\n1\n2\n\n");
  ASSERT_EQ(run.exit_code, 0);
  const Screen expected = TextAlone(10, 10, message, kYellow);
  for (const char* order : {"0", "1"}) {
    const testing::PngPicture picture = ReadPng(Saved(order));
    ASSERT_EQ(picture.width, kScreenWidth) << order;
    int ink = 0;
    for (int y = 10; y < 18; ++y) {
      for (int x = 10; x < 10 + 8 * static_cast<int>(message.size()); ++x) {
        const bool set = expected.Pixel(x, y) == kYellow;
        ink += set;
        EXPECT_EQ(picture.At(x, y) == kYellow, set) << order << " at " << x << "," << y;
      }
    }
    EXPECT_GT(ink, 100);
  }
}

}  // namespace
}  // namespace fourier
