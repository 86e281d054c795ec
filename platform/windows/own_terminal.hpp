// A console window opened for the program alone (it was started from Explorer, by a double
// click) closes with it: what the run wrote last would vanish unread.
#pragma once

#include "platform/text_console/key_source.hpp"
#include "platform/text_console/text_output.hpp"
#include "platform/windows/windows_session.hpp"

namespace fourier {

// Whether standard input and output are a console that no other program shares.
bool TerminalIsTheProgramsAlone(const WindowsSession& session);

// Says, on the console's own line, to press a key to close the window, and waits for one (or for
// the end of the keys, or a Ctrl-Break).
void WaitForAKeyToClose(TextOutput& output, KeySource& keys);

}  // namespace fourier
