// The glyph tables' generator on catalogues it can draw and ones it cannot: the build stops on a
// character no font has, naming it, its catalogue and its message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FontgenRun {
  int exit_code = -1;
  std::string messages;  // what it wrote to standard error
  bool wrote_tables = false;
};

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The generator on the build's fonts and the given catalogues, writing into a scratch folder.
FontgenRun RunFontgen(const std::vector<std::string>& catalogues) {
  // A file of each test's own: CTest runs them side by side.
  const auto output =
      std::filesystem::path(::testing::TempDir()) /
      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
       "_glyphs.cpp");
  std::filesystem::remove(output);
  std::ostringstream command;
  command << Quoted(FOURIER_FONTGEN) << " " << Quoted(output.string());
  for (const auto& [option, list] :
       {std::pair{"--8x8", FOURIER_TEST_FONTS_8X8}, std::pair{"--8x14", FOURIER_TEST_FONTS_8X14}}) {
    command << " " << option;
    std::stringstream fonts{std::string(list)};
    for (std::string font; std::getline(fonts, font, '|');) command << " " << Quoted(font);
  }
  command << " --catalogues";
  for (const auto& name : catalogues) {
    command << " " << Quoted(std::string(FOURIER_TEST_FIXTURES) + "/" + name);
  }
  command << " 2>&1";
  FontgenRun run;
  std::FILE* pipe = popen(command.str().c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.messages.append(buffer, read);
  }
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.wrote_tables = std::filesystem::exists(output);
  return run;
}

TEST(Fontgen, CataloguesOfTheLanguagesLettersMakeTheTables) {
  const FontgenRun run = RunFontgen({"alphabets.po"});
  EXPECT_EQ(run.exit_code, 0) << run.messages;
  EXPECT_EQ(run.messages, "");
  EXPECT_TRUE(run.wrote_tables);
}

TEST(Fontgen, ACharacterWithoutAGlyphStopsTheBuildNamingItsCatalogueAndMessage) {
  const FontgenRun run = RunFontgen({"alphabets.po", "cjk.po"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(run.wrote_tables);
  // Each character without a glyph, on the line of its translation, with the message's source.
  const std::string message = "in the message \"Ряд Фурье: приближение ступенчатой функции\"";
  EXPECT_NE(run.messages.find("/cjk.po:10: U+7EA7 \"级\" has no glyph in the fonts, " + message),
            std::string::npos)
      << run.messages;
  EXPECT_NE(run.messages.find("/cjk.po:10: U+6570 \"数\" has no glyph in the fonts, " + message),
            std::string::npos)
      << run.messages;
  EXPECT_EQ(run.messages.find("alphabets.po"), std::string::npos) << run.messages;
}

TEST(Fontgen, ThePagesOwnTextsNeedNoGlyphs) {
  const FontgenRun run = RunFontgen({"page.po"});
  EXPECT_EQ(run.exit_code, 0) << run.messages;
  EXPECT_TRUE(run.wrote_tables);
}

TEST(Fontgen, ATranslationThatIsNoUtf8StopsTheBuild) {
  const FontgenRun run = RunFontgen({"latin1.po"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(run.wrote_tables);
  EXPECT_NE(run.messages.find("/latin1.po:7: the message \"Ряд Фурье: \" is no well-formed UTF-8"),
            std::string::npos)
      << run.messages;
}

}  // namespace
