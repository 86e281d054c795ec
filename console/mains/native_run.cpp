// The run's files around the dialogue, as both native programs have them.
#include "console/mains/native_run.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "console/dialogue.hpp"
#include "console/language.hpp"
#include "platform/files/files.hpp"
#include "platform/graphics/png.hpp"
#include "platform/sound/wav.hpp"

namespace fourier {
namespace {

// Writes the export file once the listing is complete; a failure ends the run.
void WriteExportFile(ExportFile& file, const SeriesSetup& setup, const ExportFormat& format,
                     bool with_function) {
  std::string error;
  if (file.WriteAndClose(ExportText(setup, format, with_function), error)) return;
  std::fprintf(stderr, "fourier: %s\n", error.c_str());
  throw ProgramExit{kExitExportFailed};
}

// The export on standard output, after everything else the run wrote there.
int WriteExportToOutput(const SeriesSetup& setup, const ExportFormat& format, bool with_function) {
  if (WriteAll(STDOUT_FILENO, ExportText(setup, format, with_function))) return 0;
  if (errno == EPIPE) return kExitOutputClosed;
  std::fprintf(stderr, "fourier: cannot write the export to standard output: %s\n",
               std::strerror(errno));
  return kExitExportFailed;
}

// The order whose sound goes with a finished picture: "all" is the highest drawn, "K",
// "explore-K" and "spectrum-K" are order K; nullopt where no order is drawn.
std::optional<int> OrderOfPicture(std::string_view name, const SeriesSetup& setup) {
  if (setup.n < 0) return std::nullopt;
  if (name == "all") return setup.n;
  if (const std::size_t dash = name.find('-'); dash != std::string_view::npos) {
    name.remove_prefix(dash + 1);
  }
  return std::stoi(std::string(name));
}

// Saves the sound of every finished picture's order as sound-K.wav in the directory, each once;
// one that cannot be saved is told on standard error, naming the sound.
class SoundSaver : public PictureObserver {
 public:
  SoundSaver(std::string directory, const SeriesSetup& setup, int tone_hz)
      : directory_(std::move(directory)), setup_(setup), tone_hz_(tone_hz) {}

  void PictureFinished(const Screen&, std::string_view name) override {
    const std::optional<int> order = OrderOfPicture(name, setup_);
    const std::string file = SoundFileName(name);
    if (!order || !saved_.insert(file).second) return;
    std::string error;
    if (!WriteWav(directory_ + "/" + file, OrderSound(setup_, *order, tone_hz_), kSampleRate,
                  error)) {
      std::fprintf(stderr, "fourier: %s\n", error.c_str());
      all_saved_ = false;
    }
  }
  // Whether every sound so far was saved.
  bool all_saved() const { return all_saved_; }

 private:
  std::string directory_;
  const SeriesSetup& setup_;
  int tone_hz_;
  std::set<std::string> saved_;
  bool all_saved_ = true;
};

// Whether the run makes sounds: saved, or played with the exploring's keys.
bool MakesSounds(const Options& options, const SoundPlayer* player) {
  return options.save_sound || (options.explore && player != nullptr);
}

// Tells once, after the listing, from which order the sounds leave harmonics out.
void NoteLeftOutHarmonics(const SeriesSetup& setup, int tone_hz) {
  const int audible = HighestAudibleOrder(tone_hz);
  if (std::min<int>(setup.n, kMaxOrder) <= audible) return;  // orders above the tables add nothing
  std::fprintf(stderr,
               "fourier: at %d Hz the sounds leave out the harmonics from order %d up, which "
               "reach half the sample rate (%d Hz)\n",
               tone_hz, audible + 1, kSampleRate / 2);
}

}  // namespace

std::optional<RunFiles> PrepareRunFiles(const Options& options, int& exit_code) {
  std::string error;
  RunFiles files;
  if (options.save_pictures && !PrepareDirectory(*options.save_pictures, error)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    exit_code = kExitUsage;
    return std::nullopt;
  }
  if (options.save_sound && !PrepareDirectory(*options.save_sound, error, "sounds")) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    exit_code = kExitUsage;
    return std::nullopt;
  }
  if (options.export_to && !options.export_to->to_standard_output()) {
    files.export_file = ExportFile::Open(options.export_to->path, error);
    if (!files.export_file) {
      std::fprintf(stderr, "fourier: %s\n", error.c_str());
      exit_code = kExitUsage;
      return std::nullopt;
    }
  }
  return files;
}

bool CoprocessorDeclaredAbsent() {
  const char* declared = std::getenv("87");
  return declared != nullptr && std::strcmp(declared, "Y") != 0;
}

int RunWithFiles(Console& console, Graphics& graphics, PictureObserver& presenter,
                 const Options& options, RunFiles& files, SoundPlayer* player) {
  bool listed = false;
  SeriesSetup setup;
  if (options.function != nullptr) setup.function = options.function;
  const bool with_function = options.function != nullptr;
  std::optional<PictureSaver> saver;
  if (options.svg_pictures) graphics.KeepDrawing();
  if (options.save_pictures) {
    graphics.AddObserver(saver.emplace(*options.save_pictures, options.picture_scale,
                                       options.svg_pictures ? &graphics.drawing() : nullptr));
  }
  std::optional<SoundSaver> sound_saver;
  if (options.save_sound) {
    graphics.AddObserver(sound_saver.emplace(*options.save_sound, setup, options.tone_hz));
  }
  graphics.AddObserver(presenter);

  const GraphOptions graph_options{options.fit ? Framing::kFitted : Framing::kFixed,
                                   options.explore, ExploreSound{player, options.tone_hz},
                                   options.orders};
  int code = RunToTheEnd(console, graphics, setup, graph_options, [&](const SeriesSetup& complete) {
    listed = true;
    if (MakesSounds(options, player)) NoteLeftOutHarmonics(complete, options.tone_hz);
    if (files.export_file) {
      WriteExportFile(*files.export_file, complete, *options.export_to->format, with_function);
    }
  });
  if (code == 0 && listed && options.export_to && options.export_to->to_standard_output()) {
    code = WriteExportToOutput(setup, *options.export_to->format, with_function);
  }
  if (code == 0 && saver && !saver->all_saved()) code = kExitPictureNotSaved;
  if (code == 0 && sound_saver && !sound_saver->all_saved()) code = kExitPictureNotSaved;
  return code;
}

int RunNativeProgram(int argc, char** argv, const char* version,
                     int (*run)(const Options& options, RunFiles& files)) {
  int exit_code = 0;
  const std::optional<Options> options = ParseCommandLine(argc, argv, version, exit_code);
  if (!options) return exit_code;
  std::optional<RunFiles> files = PrepareRunFiles(*options, exit_code);
  if (!files) return exit_code;
  UseLanguage(options->language);
  try {
    return run(*options, *files);
  } catch (const OutputClosed&) {
    return kExitOutputClosed;
  } catch (const OutputFailed& failed) {
    std::fprintf(stderr, "fourier: cannot write to standard output: %s\n",
                 std::strerror(failed.error));
    return kExitOutputFailed;
  } catch (const std::bad_alloc&) {  // where fewer threads, down to none, do not help either
    std::fputs("fourier: too little memory for the run\n", stderr);
    return kExitOutOfMemory;
  }
}

}  // namespace fourier
