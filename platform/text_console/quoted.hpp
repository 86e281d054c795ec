// Settings and file names shown in messages, so that their bytes cannot act on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace fourier {

// The text in single quotes, with every byte that is not printable escaped as \xHH (control
// bytes, DEL, bytes that are not UTF-8 and the C1 controls in UTF-8) and the backslash as \\.
std::string Quoted(std::string_view text);

}  // namespace fourier
