// Where a ReplacingFile notes the name it writes, for RemovePartialFiles: each system its own.
#pragma once

#include <string>

namespace fourier::detail {

// Notes the name of a file being written; the note, or -1 where it is not noted.
int NotePartialFile(const std::string& name);
// Forgets a note (none: -1).
void ForgetPartialFile(int note);

}  // namespace fourier::detail
