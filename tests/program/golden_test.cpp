// The program's listings and pictures for a table of dialogues, held against files recorded from
// an earlier build: a change of layout, build or arithmetic must not move a digit or a pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers.hpp"
#include "png_reader.hpp"
#include "process.hpp"

namespace fourier {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadPng;
using testing::RunProgram;

struct RecordedDialogue {
  const char* name;  // the recorded files are NAME.out and NAME-picture-K.png
  const char* input;
  int exit_code;
  std::vector<const char*> pictures;
};

const std::vector<RecordedDialogue>& Dialogues() {
  static const std::vector<RecordedDialogue> dialogues = {
      {"l1-n3-all", "1\n3\n1", 0, {"all"}},
      {"l1-n5-each", "1\n5\n2\n\n\n\n\n\n", 0, {"0", "1", "2", "3", "4", "5"}},
      {"l16.38-n40-all", "16.38\n40\n1", 0, {"all"}},
      {"l2.5-n0-each", "2.5\n0\n2\n", 0, {"0"}},
      {"lminus3-n4-all", "-3\n4\n1", 0, {"all"}},
      {"l0.3-n7-all", "0.3\n7\n1", 0, {"all"}},
      {"l3-n150-all", "3\n150\n1", 0, {"all"}},
      {"l1-n40000-all", "1\n40000\n1", 0, {"all"}},
      {"error-205", "1e39\n", 205, {}},
      {"error-207", "2e6\n", 207, {}},
      {"error-106", "1,5\n", 106, {}},
  };
  return dialogues;
}

std::string Recorded(const std::string& file) {
  std::ifstream in(fs::path(FOURIER_GOLDEN_DIR) / file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The transcript with the source line of a run-time error report's site left out: the report
// names the module and the line of the failing call, and lines move with every edit of the file.
std::string WithoutReportLine(std::string transcript) {
  const std::string marker = " at ";
  const std::size_t report = transcript.rfind("Runtime error ");
  if (report == std::string::npos) return transcript;
  const std::size_t site = transcript.find(marker, report);
  if (site == std::string::npos || site + marker.size() + 9 > transcript.size()) return transcript;
  transcript.replace(site + marker.size() + 5, 4, "LLLL");  // SSSS:LLLL
  return transcript;
}

class GoldenTest : public testing::TempDirTest {};

TEST_F(GoldenTest, ListingsAndPicturesAreThoseRecorded) {
  for (const RecordedDialogue& dialogue : Dialogues()) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const ProcessResult run =
        RunProgram({"--display=none", "--save-pictures=" + dir_.string()}, dialogue.input);
    EXPECT_EQ(run.exit_code, dialogue.exit_code) << dialogue.name;
    EXPECT_EQ(WithoutReportLine(run.out),
              WithoutReportLine(Recorded(std::string(dialogue.name) + ".out")))
        << dialogue.name;
    std::size_t saved = 0;
    for (const char* picture : dialogue.pictures) {
      const std::string recorded =
          std::string(FOURIER_GOLDEN_DIR) + "/" + dialogue.name + "-picture-" + picture + ".png";
      const testing::PngPicture expected = ReadPng(recorded);
      const testing::PngPicture actual = ReadPng(Saved(picture));
      ASSERT_FALSE(expected.indices.empty()) << recorded;
      EXPECT_EQ(actual.indices, expected.indices) << dialogue.name << " picture " << picture;
      EXPECT_EQ(actual.palette, expected.palette) << dialogue.name << " picture " << picture;
      ++saved;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}),
              static_cast<std::ptrdiff_t>(saved))
        << dialogue.name << ": no other picture";
  }
}

}  // namespace
}  // namespace fourier
