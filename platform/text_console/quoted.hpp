// Settings and file names shown in messages, so that their bytes cannot act on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace fourier {

// The text in single quotes, with every byte that is not printable escaped as \xHH (control
// bytes, DEL, bytes that are not UTF-8, and in UTF-8 the C1 controls and the bidirectional
// controls U+061C, U+200E, U+200F, U+202A ... U+202E and U+2066 ... U+2069) and the backslash
// as \\.
std::string Quoted(std::string_view text);

}  // namespace fourier
