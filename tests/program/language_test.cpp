// The language of the texts, run as the built program: --lang and FOURIER_LANG, the locale only
// through --lang=auto; every catalogue's dialogue and picture, read against its .po file; a
// CP866 terminal; a language the build does not ship; Russian with a note when a catalogue is
// missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/text_console/cp866.hpp"
#include "platform/text_console/utf8.hpp"
#include "png_reader.hpp"
#include "po_file.hpp"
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
  // Codes of no shipped language, with no catalogue installed.
  const ProcessResult argument = RunProgram({"--lang=xx"}, "1\n3\n1");
  const ProcessResult variable = RunProgram({}, "1\n3\n1", {"FOURIER_LANG=zz"});
  for (const ProcessResult& run : {argument, variable}) {
    EXPECT_EQ(run.exit_code, 2);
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

// The translations of a .po file as msgfmt compiles them, read by the tests' own reader
// (po_file.hpp), not the program's: each entry's msgid and msgstr; an entry with a context
// (the page's), plural forms, the fuzzy flag or no translation left out, as the program's texts
// then stay Russian.
std::map<std::string, std::string> PoTranslations(const fs::path& po) {
  std::map<std::string, std::string> translations;
  for (const testing::PoEntry& entry : testing::ReadPoFile(po.string())) {
    if (!entry.msgid.empty() && !entry.msgstr.empty() && entry.context.empty() && !entry.plural &&
        !entry.fuzzy) {
      translations[entry.msgid] = entry.msgstr;
    }
  }
  return translations;
}

// The catalogues of the source tree, po/CODE.po each: those the build compiled and ships.
std::vector<fs::path> ShippedPoFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(FOURIER_TESTS_DIR) / ".." / "po")) {
    if (entry.path().extension() == ".po") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The texts of the dialogue a pipe shows, in the order they come.
const std::vector<std::string> kDialogueTexts = {
    "Задайте интервал (-l,l). Введите число l. ",
    "Введите количество приближений функции рядами Фурье, число от 1 до 100 . ",
    "Ряд Фурье: ",
    "Нарисовать графики? Нажмите 1 если все одновременно,",
    " и 2 если поочерёдно, а для выхода из прогр любую клавишу. ",
};
const std::string kNextPicture = "Для рисования следующего графика нажимайте Enter. ";

std::string TranslationOf(const std::map<std::string, std::string>& translations,
                          const std::string& russian) {
  const auto found = translations.find(russian);
  return found == translations.end() ? russian : found->second;
}

// A recorded Russian transcript with each text of the dialogue in its translation.
std::string TranslatedTranscript(std::string transcript,
                                 const std::map<std::string, std::string>& translations) {
  std::size_t at = 0;
  for (const std::string& russian : kDialogueTexts) {
    at = transcript.find(russian, at);
    if (at == std::string::npos) return "(no '" + russian + "' in the transcript)";
    const std::string translation = TranslationOf(translations, russian);
    transcript.replace(at, russian.size(), translation);
    at += translation.size();
  }
  return transcript;
}

// A text as an SVG's text element holds it.
std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  }
  return escaped;
}

// The whole dialogue of every shipped catalogue through a pipe in UTF-8 (the prompts, the
// listing's header, the mode question) and the message of mode 2 in its picture: each the
// catalogue's own text, every letter of it, as its .po file has it.
TEST_F(LanguageTest, EveryCatalogueSpeaksTheWholeDialogueAsItsPoFileSays) {
  const std::string russian = Fixture("golden/l1-n5-each.out");
  const std::vector<fs::path> po_files = ShippedPoFiles();
  ASSERT_FALSE(po_files.empty());
  for (const fs::path& po : po_files) {
    const std::string code = po.stem().string();
    const std::map<std::string, std::string> translations = PoTranslations(po);
    ASSERT_GE(translations.size(), kDialogueTexts.size()) << po;
    const fs::path pictures = dir_ / code;
    const ProcessResult run =
        RunProgram({"--lang=" + code, "--display=none", "--save-pictures=" + pictures.string(),
                    "--picture-format=svg"},
                   "1\n5\n2\n\n\n\n\n\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.exit_code, 0) << code;
    EXPECT_EQ(run.err, "") << code;
    EXPECT_EQ(run.out, TranslatedTranscript(russian, translations)) << code;
    const std::string svg = Contents(pictures / "picture-0.svg");
    const std::string message = XmlEscaped(TranslationOf(translations, kNextPicture));
    EXPECT_NE(svg.find(">" + message + "</text>"), std::string::npos)
        << code << ": no text '" << message << "' in\n"
        << svg;
  }
}

// A catalogue of `entries` (msgid, msgstr) under the header's names, compiled by msgfmt as the
// build compiles po/*.po, into dir/CODE/LC_MESSAGES/fourier.mo; false when msgfmt fails.
bool CompileCatalogue(const fs::path& dir, const std::string& code, const std::string& team,
                      const std::string& own_name,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string po =
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: fourier\\n\"\n"
      "\"PO-Revision-Date: 2027-01-01 00:00+0000\\n\"\n"
      "\"Last-Translator: fourier tests\\n\"\n\"Language-Team: " +
      team + "\\n\"\n\"X-Language-Name: " + own_name + "\\n\"\n\"Language: " + code +
      "\\n\"\n\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  for (const auto& [msgid, msgstr] : entries) {
    po.append("\nmsgid \"").append(msgid).append("\"\nmsgstr \"").append(msgstr).append("\"\n");
  }
  const fs::path folder = dir / code / "LC_MESSAGES";
  fs::create_directories(folder);
  const fs::path source = dir / (code + ".po");
  std::ofstream(source, std::ios::binary) << po;
  const std::string command = std::string(FOURIER_MSGFMT) +
                              " --check --output-file=" + (folder / "fourier.mo").string() + " " +
                              source.string();
  return std::system(command.c_str()) == 0;
}

// A language the build does not ship is one .po file: compiled into a folder of catalogues of its
// own, it speaks the dialogue with --lang (FOURIER_LANG too), its letters beyond ASCII as well,
// with no change to the program.
TEST_F(LanguageTest, ALanguageTheBuildDoesNotShipNeedsOnlyItsCatalogue) {
  const std::vector<std::pair<std::string, std::string>> dutch = {
      {kDialogueTexts[0], "Kies het interval (-l,l). Geef het getal l. "},
      {kDialogueTexts[1],
       "Geef het aantal benaderingen door fourierreeksen, een getal van 1 tot "
       "100 . "},
      {kDialogueTexts[2], "Fourierreeks (coëfficiënten): "},
      {kDialogueTexts[3], "Grafieken tekenen? Druk op 1 voor alle tegelijk,"},
      {kDialogueTexts[4], " 2 voor een voor een, of een andere toets om te stoppen. "},
      {kNextPicture, "Druk op Enter voor de volgende grafiek. "},
  };
  ASSERT_TRUE(CompileCatalogue(dir_ / "locale", "nl", "Dutch", "Nederlands", dutch));
  fs::create_directories(dir_ / "damaged" / "nl" / "LC_MESSAGES");
  const std::map<std::string, std::string> translations(dutch.begin(), dutch.end());
  const std::string expected = TranslatedTranscript(Fixture(kRussianDialogue), translations);
  ASSERT_NE(expected.find("Fourierreeks (coëfficiënten): \n"), std::string::npos);
  const std::string locale_dir = "FOURIER_LOCALEDIR=" + (dir_ / "locale").string();
  const ProcessResult argument =
      RunProgram({"--lang=nl", "--display=none"}, "1\n3\n1", {locale_dir, "LC_ALL=C.UTF-8"});
  const ProcessResult variable =
      RunProgram({"--display=none"}, "1\n3\n1", {locale_dir, "FOURIER_LANG=nl", "LC_ALL=C.UTF-8"});
  for (const ProcessResult* run : {&argument, &variable}) {
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->out, expected);
    EXPECT_EQ(run->err, "");
  }
  // A damaged one is taken as a table's language is: the texts stay Russian, with a note.
  std::ofstream(dir_ / "damaged" / "nl" / "LC_MESSAGES" / "fourier.mo", std::ios::binary)
      << "not a catalogue";
  const ProcessResult damaged =
      RunProgram({"--lang=nl", "--display=none"}, "1\n3\n1",
                 {"FOURIER_LOCALEDIR=" + (dir_ / "damaged").string(), "LC_ALL=C.UTF-8"});
  EXPECT_EQ(damaged.exit_code, 0);
  EXPECT_EQ(damaged.out, Fixture(kRussianDialogue));
  EXPECT_NE(damaged.err.find("not a compiled message catalogue; the texts stay Russian"),
            std::string::npos)
      << damaged.err;
  // Without its catalogue, the code is unknown.
  const ProcessResult elsewhere = RunProgram({"--lang=nl", "--display=none"}, "1\n3\n1");
  EXPECT_EQ(elsewhere.exit_code, 2);
  EXPECT_NE(elsewhere.err.find("unknown language 'nl'"), std::string::npos) << elsewhere.err;
}

// A code goes into a path: only two or three small letters, with "_" and a country's two
// capitals, are taken; anything else is the usage error, even where the path it would make
// holds a catalogue.
TEST_F(LanguageTest, ACodeThatIsNoLanguagesIsRefused) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {kDialogueTexts[0], "Taken from outside the folder. "}};
  ASSERT_TRUE(CompileCatalogue(dir_, "x", "Outside", "Outside", entries));
  ASSERT_TRUE(CompileCatalogue(dir_ / "locale", "nl", "Dutch", "Nederlands", entries));
  ASSERT_TRUE(CompileCatalogue(dir_ / "locale", "pt_BR", "Portuguese", "Português", entries));
  const std::string locale_dir = "FOURIER_LOCALEDIR=" + (dir_ / "locale").string();
  for (const char* code : {"../x", "de/../..", "nl/../nl", "nl/", "./nl", "NL", "n", "nlnl",
                           "nl_nl", "nl_NLD", "nl_NL.UTF-8", "nl@euro", " nl", "", "auto/.."}) {
    const ProcessResult run =
        RunProgram({std::string("--lang=") + code, "--display=none"}, "1\n3\n1", {locale_dir});
    EXPECT_EQ(run.exit_code, 2) << code;
    EXPECT_EQ(run.out, "") << code;
    EXPECT_NE(run.err.find("unknown language"), std::string::npos) << code << ": " << run.err;
  }
  // The same catalogues under well-formed codes are taken.
  for (const char* code : {"nl", "pt_BR"}) {
    const ProcessResult run =
        RunProgram({std::string("--lang=") + code, "--display=none"}, "1\n3\n1", {locale_dir});
    EXPECT_EQ(run.exit_code, 0) << code;
    EXPECT_EQ(run.out.rfind("Taken from outside the folder. \n", 0), 0u) << code << run.out;
  }
}

// --lang=auto and FOURIER_LANG=auto follow the locale's variables read as text: LANGUAGE's items
// first, then the first set of LC_ALL, LC_MESSAGES and LANG; the first language that is Russian
// or has its catalogue, else Russian.
TEST_F(LanguageTest, AutoFollowsTheLocalesVariables) {
  const auto first_line_in = [](const std::string& code) {
    const fs::path po = fs::path(FOURIER_TESTS_DIR) / ".." / "po" / (code + ".po");
    if (code == "ru" || !fs::exists(po)) return kDialogueTexts[0];  // not shipped: Russian
    return TranslationOf(PoTranslations(po), kDialogueTexts[0]);
  };
  struct Case {
    std::vector<std::string> locale;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    std::string language;             // whose texts come
  };
  const Case cases[] = {
      {{"", "", "", "en_US.UTF-8"}, "en"},
      {{"", "", "", "pl_PL.UTF-8"}, "pl"},  // Russian until po/pl.po is shipped
      {{"", "", "", "ja_JP.UTF-8"}, "ru"},  // no Japanese catalogue
      {{"", "", "", "en"}, "en"},
      {{"", "", "", "en_GB.UTF-8@euro"}, "en"},
      {{"", "", "", "C"}, "ru"},
      {{"", "", "", "POSIX"}, "ru"},
      {{"", "", "", ""}, "ru"},
      {{"ja:en_GB:ru", "", "", "ru_RU.UTF-8"}, "en"},  // LANGUAGE's items in order
      {{"ru:en", "", "", "en_US.UTF-8"}, "ru"},        // LANGUAGE before LANG
      {{"xx::en", "", "", ""}, "en"},
      {{"../en", "", "", "en_US.UTF-8"}, "en"},        // no language's code: passed over
      {{"", "C", "", "en_US.UTF-8"}, "ru"},            // LC_ALL is set: LANG is not read
      {{"", "", "en_US.UTF-8", "ja_JP.UTF-8"}, "en"},  // LC_MESSAGES before LANG
      {{"", "ja_JP.UTF-8", "en_US.UTF-8", ""}, "ru"},
  };
  const char* kVariables[] = {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="};
  for (const Case& c : cases) {
    std::vector<std::string> environment;
    for (std::size_t i = 0; i < c.locale.size(); ++i)
      environment.push_back(kVariables[i] + c.locale[i]);
    const std::string name = ::testing::PrintToString(c.locale);
    const std::string expected = first_line_in(c.language) + "\n";
    const ProcessResult argument =
        RunProgram({"--lang=auto", "--display=none"}, "1\n3\n1", environment);
    environment.push_back("FOURIER_LANG=auto");
    const ProcessResult variable = RunProgram({"--display=none"}, "1\n3\n1", environment);
    for (const ProcessResult* run : {&argument, &variable}) {
      EXPECT_EQ(run->exit_code, 0) << name;
      EXPECT_EQ(run->out.substr(0, expected.size()), expected) << name;
      EXPECT_EQ(run->err, "") << name;
    }
  }
  // The language of a catalogue the build does not ship, and the default without --lang.
  const std::vector<std::pair<std::string, std::string>> dutch = {
      {kDialogueTexts[0], "Kies het interval (-l,l). Geef het getal l. "}};
  ASSERT_TRUE(CompileCatalogue(dir_, "nl", "Dutch", "Nederlands", dutch));
  const ProcessResult outside =
      RunProgram({"--lang=auto", "--display=none"}, "1\n3\n1",
                 {"FOURIER_LOCALEDIR=" + dir_.string(), "LANGUAGE=", "LC_ALL=nl_BE.UTF-8"});
  EXPECT_EQ(outside.out.rfind(dutch[0].second + "\n", 0), 0u) << outside.out;
  const ProcessResult without = RunProgram({"--display=none"}, "1\n3\n1", {"LANG=en_US.UTF-8"});
  EXPECT_EQ(without.out, Fixture(kRussianDialogue));
}

// A code page 866 locale made for the test in a folder of its own (few systems have one
// installed): the LOCPATH that finds it, or empty when localedef cannot make it.
std::string MakeCp866Locale(const fs::path& folder) {
  const std::string command =
      "localedef -i ru_RU -f IBM866 '" + (folder / "ru_RU.IBM866").string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? "LOCPATH=" + folder.string() : std::string();
}

// UTF-8 text as a code page 866 terminal is to get it: each character in its byte, one the code
// page lacks as '?'.
std::string InCp866(const std::string& utf8) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8, at);
    at += std::max<std::size_t>(character.length, 1);
    if (character.code_point < 0x80) {
      bytes += static_cast<char>(character.code_point);
      continue;
    }
    const auto* found =
        std::find(kCp866UpperHalf.begin(), kCp866UpperHalf.end(), character.code_point);
    bytes += found == kCp866UpperHalf.end()
                 ? '?'
                 : static_cast<char>(0x80 + (found - kCp866UpperHalf.begin()));
  }
  return bytes;
}

// On a code page 866 terminal the Russian texts are the code page's bytes, the same as ever; a
// German catalogue's umlauts, which the code page lacks, come out as '?', and nothing else changes.
TEST_F(LanguageTest, ACodePage866TerminalGetsItsBytesAndQuestionMarksForTheRest) {
  const std::string locale_path = MakeCp866Locale(dir_);
  ASSERT_FALSE(locale_path.empty()) << "localedef could not make ru_RU.IBM866";
  const std::vector<std::string> cp866 = {"LC_ALL=ru_RU.IBM866", locale_path};
  const ProcessResult russian = RunProgram({"--display=none"}, "1\n3\n1", cp866);
  EXPECT_EQ(russian.exit_code, 0);
  const std::string golden = Fixture(kRussianDialogue);
  EXPECT_EQ(russian.out, InCp866(golden));
  const auto questions = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '?');
  };
  EXPECT_EQ(questions(InCp866(golden)), questions(golden));  // every Russian letter has its byte
  // German: po/de.po where the build ships it, else a small catalogue made here.
  const fs::path shipped = fs::path(FOURIER_TESTS_DIR) / ".." / "po" / "de.po";
  std::map<std::string, std::string> german;
  if (fs::exists(shipped)) {
    german = PoTranslations(shipped);
    fs::create_directories(dir_ / "locale" / "de" / "LC_MESSAGES");
    const std::string command = std::string(FOURIER_MSGFMT) + " --check --output-file=" +
                                (dir_ / "locale" / "de" / "LC_MESSAGES" / "fourier.mo").string() +
                                " " + shipped.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
  } else {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {kDialogueTexts[0], "Wählen Sie das Intervall (-l,l). Geben Sie die Zahl l ein. "},
        {kDialogueTexts[1],
         "Anzahl der Näherungen durch Fourier-Reihen, eine Zahl von 1 bis 100 . "},
        {kDialogueTexts[2], "Fourier-Reihe: "},
        {kDialogueTexts[3], "Graphen zeichnen? Drücken Sie 1 für alle zugleich,"},
        {kDialogueTexts[4], " 2 für einen nach dem anderen, eine andere Taste schließt. "},
    };
    ASSERT_TRUE(CompileCatalogue(dir_ / "locale", "de", "German", "Deutsch", entries));
    german = std::map<std::string, std::string>(entries.begin(), entries.end());
  }
  std::vector<std::string> environment = cp866;
  environment.push_back("FOURIER_LOCALEDIR=" + (dir_ / "locale").string());
  const ProcessResult run = RunProgram({"--lang=de", "--display=none"}, "1\n3\n1", environment);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const std::string expected = InCp866(TranslatedTranscript(golden, german));
  EXPECT_EQ(run.out, expected);
  EXPECT_GT(questions(expected), questions(TranslatedTranscript(golden, german)))
      << "no letter the code page lacks";
}

// The value of a header field of a .po file ("Language-Team: German\n"), read here on its own.
std::string PoHeaderField(const fs::path& po, const std::string& field) {
  std::ifstream in(po);
  const std::string start = "\"" + field + ": ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) == 0 && line.size() >= start.size() + 3) {
      return line.substr(start.size(), line.size() - start.size() - 3);  // without \n"
    }
  }
  return {};
}

// The table of languages is made from the po/*.po files: --help lists Russian, each file's code
// and auto, and a language is named by its file's Language-Team (in the note when its catalogue
// is missing).
TEST_F(LanguageTest, TheTableOfLanguagesIsMadeFromThePoFiles) {
  std::string codes = "ru";
  for (const fs::path& po : ShippedPoFiles()) codes += " " + po.stem().string();
  codes += " auto";
  const ProcessResult help = RunProgram({"--help"}, "");
  // The words on the lines after --lang's heading, up to "(auto: ...)", commas and "or" aside.
  const std::size_t heading = help.out.find("--lang=LANGUAGE");
  ASSERT_NE(heading, std::string::npos);
  const std::size_t first = help.out.find('\n', heading) + 1;
  std::istringstream lines(help.out.substr(first, help.out.find("(auto:", first) - first));
  std::string listed;
  for (std::string word; lines >> word;) {
    if (word.back() == ',') word.pop_back();
    if (word != "or") listed += (listed.empty() ? "" : " ") + word;
  }
  EXPECT_EQ(listed, codes) << help.out;
  const fs::path empty = dir_ / "no-catalogues";
  fs::create_directories(empty);
  for (const fs::path& po : ShippedPoFiles()) {
    const std::string name = PoHeaderField(po, "Language-Team");
    ASSERT_FALSE(name.empty()) << po;
    const ProcessResult run = RunProgram({"--lang=" + po.stem().string(), "--display=none"},
                                         "1\n3\n1", {"FOURIER_LOCALEDIR=" + empty.string()});
    EXPECT_EQ(run.exit_code, 0) << po;
    EXPECT_EQ(run.err.rfind("fourier: no " + name + " texts found", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace fourier
