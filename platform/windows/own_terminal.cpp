// The wait for a key before a console of the program's own closes.
#include "platform/windows/own_terminal.hpp"

#include <windows.h>

#include "platform/text_console/console.hpp"
#include "platform/text_console/messages.hpp"

namespace fourier {
namespace {

// Detects a console that the program has to itself, and keeps it open behind a prompt until a key
// or a break arrives.
constexpr std::string_view kPressAKeyToClose = "Нажмите любую клавишу, чтобы закрыть окно.";

}  // namespace

bool TerminalIsTheProgramsAlone(const WindowsSession& session) {
  if (session.input_kind() != StreamKind::kTerminal ||
      session.output_kind() != StreamKind::kTerminal) {
    return false;
  }
  DWORD processes[2];
  // The call returns how many processes are attached, even beyond the two slots; 0 means it
  // failed, which counts as not alone.
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForAKeyToClose(TextOutput& output, KeySource& keys) {
  output.Write(Translated(kPressAKeyToClose));
  output.Write("\n");
  output.Flush();
  for (;;) {
    const std::optional<Key> key = keys.Read();
    if (key || BreakSignalled()) return;
  }
}

}  // namespace fourier
