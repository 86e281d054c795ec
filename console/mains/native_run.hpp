// What the native programs (the terminal's and Windows') do around the dialogue: the files a
// run writes besides its transcript, prepared before the first question and written at their
// moments, and the declared absence of the arithmetic hardware.
#pragma once

#include <optional>

#include "console/export.hpp"
#include "console/options.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/sound/player.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {

// The files the options ask for, ready before the dialogue starts.
struct RunFiles {
  std::optional<ExportFile> export_file;  // none for no export, or the export on standard output
};

// Makes the pictures' directory and the export's new file; nullopt with the exit code (a usage
// error, told on standard error) when either cannot be used.
std::optional<RunFiles> PrepareRunFiles(const Options& options, int& exit_code);

// The variable named 87 declares the arithmetic hardware: "Y" present without a test, any other
// value absent. Unset, the hardware is there (it always is on today's machines).
bool CoprocessorDeclaredAbsent();

// The run with its files: the pictures saved (watched before the presenter, which is added
// next), the dialogue and the graphs, the export file written after the listing and the export on
// standard output at the end. The exit code of the run, or of the first of its files that failed.
// With a player, the exploring's 'p' and 'f' play on it.
int RunWithFiles(Console& console, Graphics& graphics, PictureObserver& presenter,
                 const Options& options, RunFiles& files, SoundPlayer* player = nullptr);

// A whole native program: the command line read, the files prepared, the language chosen and
// `run` called with them; an output that failed or was closed, or too little memory even on one
// thread, ends it with its exit code and (but for a closed output) a line on standard error.
int RunNativeProgram(int argc, char** argv, const char* version,
                     int (*run)(const Options& options, RunFiles& files));

}  // namespace fourier
