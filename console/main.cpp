// fourier: the Fourier series of a step function, listed on the console and plotted.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "console/dialogue.hpp"
#include "console/export.hpp"
#include "console/language.hpp"
#include "console/options.hpp"
#include "platform/files/files.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/png.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/terminal/fd_key_source.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/terminal/terminal_session.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"
#include "platform/text_console/text_display.hpp"
#include "platform/threads/parallel.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// Standard input, output and error opened on /dev/null where one was closed: else the first
// file the program opens would get its number, and the transcript or a note on standard error
// would be written into that file. Where even /dev/null cannot be opened the run goes on as it
// can.
void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) close(null);
  }
}

// The variable named 87 declares the arithmetic hardware: "Y" present without a test, any
// other value absent. Unset, the hardware is there (it always is on today's machines).
bool CoprocessorDeclaredAbsent() {
  const char* declared = std::getenv("87");
  return declared != nullptr && std::strcmp(declared, "Y") != 0;
}

// Writes the export file once the listing is complete; a failure ends the run.
void WriteExportFile(ExportFile& file, const SeriesSetup& setup, const ExportFormat& format) {
  std::string error;
  if (file.WriteAndClose(ExportText(setup, format), error)) return;
  std::fprintf(stderr, "fourier: %s\n", error.c_str());
  throw ProgramExit{kExitExportFailed};
}

// The export on standard output, after everything else the run wrote there.
int WriteExportToOutput(const SeriesSetup& setup, const ExportFormat& format) {
  if (WriteAll(STDOUT_FILENO, ExportText(setup, format))) return 0;
  if (errno == EPIPE) return kExitOutputClosed;
  std::fprintf(stderr, "fourier: cannot write the export to standard output: %s\n",
               std::strerror(errno));
  return kExitExportFailed;
}

int RunProgram(const Options& options, std::optional<ExportFile> export_file) {
  if (CoprocessorDeclaredAbsent()) {
    std::fputs("Numeric co-processor required\n", stdout);
    return kExitCtrlBreak;
  }
  std::setlocale(LC_CTYPE, "");
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  // A file grown beyond the size limit is a failed write (EFBIG) that is reported, not a death
  // that leaves half a picture behind.
  ::signal(SIGXFSZ, SIG_IGN);
  const Codeset codeset(TerminalCodesetName());
  FdKeySource keys(STDIN_FILENO, session.input_is_terminal(), codeset);
  keys.WatchOutput(STDOUT_FILENO);
  TerminalDisplay terminal(STDOUT_FILENO, session.output_is_screen(), codeset);
  terminal.WatchKeys(keys);
  SystemClock clock;
  Console console(keys, terminal, clock);
  // Standard error that is a terminal is read by the person typing; a pipe's reader gets the
  // report alone.
  console.HintDecimalPoint(isatty(STDERR_FILENO) == 1);
  // While the computation runs on the other cores, Ctrl-Break is looked for all the time.
  const WaitWatch watch([&console] { console.CheckBreak(); });
  Graphics graphics(console);
  std::optional<PictureSaver> saver;
  if (options.save_pictures) graphics.AddObserver(saver.emplace(*options.save_pictures));
  ChosenPresenter presenter({terminal, keys, STDOUT_FILENO, session.output_is_screen(), codeset},
                            options.display, options.terminal_graphics);
  graphics.AddObserver(presenter);

  bool listed = false;
  SeriesSetup setup;
  const GraphOptions graph_options{options.fit ? Framing::kFitted : Framing::kFixed,
                                   options.explore};
  int code = RunToTheEnd(console, graphics, setup, graph_options, [&](const SeriesSetup& complete) {
    listed = true;
    if (export_file) {
      WriteExportFile(*export_file, complete, *options.export_to->format);
    }
  });
  if (code == 0 && listed && options.export_to && options.export_to->to_standard_output()) {
    code = WriteExportToOutput(setup, *options.export_to->format);
  }
  if (code == 0 && saver && !saver->all_saved()) code = kExitPictureNotSaved;
  return code;
}

int Main(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> options = ParseCommandLine(argc, argv, FOURIER_VERSION, exit_code);
  if (!options) return exit_code;
  std::string error;
  if (options->save_pictures && !PrepareDirectory(*options->save_pictures, error)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    return kExitUsage;
  }
  std::optional<ExportFile> export_file;
  if (options->export_to && !options->export_to->to_standard_output()) {
    export_file = ExportFile::Open(options->export_to->path, error);
    if (!export_file) {
      std::fprintf(stderr, "fourier: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  UseLanguage(options->language);
  try {
    return RunProgram(*options, std::move(export_file));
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

}  // namespace
}  // namespace fourier

int main(int argc, char** argv) {
  fourier::OpenStandardDescriptors();
  return fourier::Main(argc, argv);
}
