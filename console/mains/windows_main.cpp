// fourier.exe: the Fourier series of a step function on Windows, listed in the console (or
// through a pipe) and plotted in a window of its own.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// shellapi.h uses the types of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/language.hpp"
#include "console/mains/native_run.hpp"
#include "console/options.hpp"
#include "platform/files/wide.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/presenters/presenters.hpp"
#include "platform/sound/player.hpp"
#include "platform/sound/wav.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/console.hpp"
#include "platform/text_console/text_output.hpp"
#include "platform/threads/parallel.hpp"
#include "platform/windows/own_terminal.hpp"
#include "platform/windows/picture_host.hpp"
#include "platform/windows/wave_player.hpp"
#include "platform/windows/windows_key_source.hpp"
#include "platform/windows/windows_session.hpp"
#include "platform/windows/windows_text_output.hpp"

#ifndef FOURIER_VERSION
#define FOURIER_VERSION "unknown"
#endif

namespace fourier {
namespace {

// The command line as UTF-8, whatever the system's narrow code page: the program's paths are
// UTF-8 text everywhere.
std::vector<std::string> Utf8Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Narrowed(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  if (arguments.empty()) arguments.push_back("fourier");
  return arguments;
}

WindowsTextOutput::Mode OutputModeOf(const WindowsSession& session) {
  if (session.output_kind() != StreamKind::kTerminal) return WindowsTextOutput::Mode::kTranscript;
  return session.output_has_virtual_terminal() ? WindowsTextOutput::Mode::kVirtualTerminal
                                               : WindowsTextOutput::Mode::kConsoleCalls;
}

// The sounds played by winmm, each as the WAV file --save-sound writes; where the system has no
// sound device, one line on standard error says so at the first sound, and none is played.
class WinmmSoundPlayer : public SoundPlayer {
 public:
  void Play(std::span<const std::int16_t> samples, int sample_rate) noexcept override {
    if (!usable_) return;
    try {
      const auto duration_ms = static_cast<std::uint64_t>(samples.size()) * 1000 /
                               static_cast<std::uint64_t>(sample_rate);
      if (WavePlayer::DeviceThere() && wave_.Play(WavBytes(samples, sample_rate), duration_ms)) {
        return;
      }
    } catch (...) {  // too little memory for the file: as no device
    }
    usable_ = false;
    std::fputs("fourier: no sound device: the sound is not played\n", stderr);
  }
  void Stop() noexcept override { wave_.Stop(); }
  void Finish() noexcept override { wave_.Finish(); }

 private:
  WavePlayer wave_;
  bool usable_ = true;
};

int RunProgram(const Options& options, RunFiles& files) {
  if (CoprocessorDeclaredAbsent()) {
    std::fputs("Numeric co-processor required\n", stdout);
    return kExitCtrlBreak;
  }
  const WindowsSession session;
  // The console gets UTF-16, a pipe the UTF-8 that pipes get everywhere.
  const Codeset codeset("UTF-8");
  WindowsKeySource keys(session.input(), session.input_kind(), session.break_event(), codeset);
  StandardOutput output(session.output(), session.text_attributes());
  WindowsTextOutput text(output, OutputModeOf(session), codeset);
  SystemClock clock;
  Console console(keys, text, clock);
  // While the computation runs on the other cores, Ctrl-Break is looked for all the time.
  const WaitWatch watch([&console] { console.CheckBreak(); });
  Graphics graphics(console);
  WindowsPictureHost host({session, keys, text, codeset});
  ChosenPresenter presenter(host, options.display, options.terminal_graphics);
  WinmmSoundPlayer player;
  const int code = RunWithFiles(console, graphics, presenter, options, files, &player);
  // A run that ended with a report (not by the user's Ctrl-C) keeps the console window it was
  // started in alone until it is read.
  if (code != kExitNormal && code != kExitCtrlBreak && TerminalIsTheProgramsAlone(session)) {
    WaitForAKeyToClose(text, keys);
  }
  return code;
}

int Main() {
  // Standard input and output as bytes, as on every other system: '\n' line ends, no Ctrl-Z.
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  std::vector<std::string> arguments = Utf8Arguments();
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return RunNativeProgram(static_cast<int>(arguments.size()), argv.data(), FOURIER_VERSION,
                          RunProgram);
}

}  // namespace
}  // namespace fourier

int main() {
  return fourier::Main();
}
