// The code pages: the program's own table of code page 866 against the C library's.
#include "platform/text_console/codeset.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <string>

namespace fourier {
namespace {

// The program's own code page 866 table against the C library's: the same character for every
// byte, in Unicode and in UTF-8, and every character back to its byte.
TEST(Codeset, OwnCodePageIsTheCLibrarysCodePage866) {
  const iconv_t to_utf8 = iconv_open("UTF-8", "CP866");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open says it failed
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP866 module in iconv here";
  const Codeset utf8("UTF-8");
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* in_ptr = &in;
    char* out_ptr = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(to_utf8, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
    const std::string library(out, out_ptr);
    EXPECT_EQ(utf8.FromCp866(std::string(1, in)), library) << std::hex << byte;
    EXPECT_EQ(utf8.ToCp866(utf8.UnicodeOf(static_cast<unsigned char>(byte))), byte)
        << std::hex << byte;
  }
  iconv_close(to_utf8);
}

}  // namespace
}  // namespace fourier
