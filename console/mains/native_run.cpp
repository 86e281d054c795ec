// The run's files around the dialogue, as both native programs have them.
#include "console/mains/native_run.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "console/dialogue.hpp"
#include "console/language.hpp"
#include "platform/files/files.hpp"
#include "platform/graphics/png.hpp"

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

}  // namespace

std::optional<RunFiles> PrepareRunFiles(const Options& options, int& exit_code) {
  std::string error;
  RunFiles files;
  if (options.save_pictures && !PrepareDirectory(*options.save_pictures, error)) {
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
                 const Options& options, RunFiles& files) {
  std::optional<PictureSaver> saver;
  if (options.save_pictures) graphics.AddObserver(saver.emplace(*options.save_pictures));
  graphics.AddObserver(presenter);

  bool listed = false;
  SeriesSetup setup;
  if (options.function != nullptr) setup.function = options.function;
  const bool with_function = options.function != nullptr;
  const GraphOptions graph_options{options.fit ? Framing::kFitted : Framing::kFixed,
                                   options.explore};
  int code = RunToTheEnd(console, graphics, setup, graph_options, [&](const SeriesSetup& complete) {
    listed = true;
    if (files.export_file) {
      WriteExportFile(*files.export_file, complete, *options.export_to->format, with_function);
    }
  });
  if (code == 0 && listed && options.export_to && options.export_to->to_standard_output()) {
    code = WriteExportToOutput(setup, *options.export_to->format, with_function);
  }
  if (code == 0 && saver && !saver->all_saved()) code = kExitPictureNotSaved;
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
