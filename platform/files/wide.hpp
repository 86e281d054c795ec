// Windows only: the program's text (UTF-8, paths among it) as the system's UTF-16 and back.
#pragma once

#include <string>
#include <string_view>

namespace fourier {

// The UTF-16 of UTF-8 text; an ill-formed sequence becomes U+FFFD.
std::wstring Widened(std::string_view utf8);

// The UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Narrowed(std::wstring_view utf16);

}  // namespace fourier
