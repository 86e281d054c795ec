// The codesets: the program's UTF-8 text in a terminal's codeset, code page 866 among them, and
// the program's own table of code page 866 against the C library's.
#include "platform/text_console/codeset.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <string>

#include "platform/text_console/cp866.hpp"

namespace fourier {
namespace {

// Whether the C library converts to and from code page 866 here.
bool HasCp866() {
  const iconv_t probe = iconv_open("UTF-8", "CP866");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open says it failed
  if (probe == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(probe);
  return true;
}

// The program's own code page 866 table against the C library's: the same character for every
// byte, in Unicode and in UTF-8, and every character back to its byte, in a UTF-8 terminal and in
// a code page 866 one.
TEST(Codeset, OwnCodePageIsTheCLibrarysCodePage866) {
  if (!HasCp866()) GTEST_SKIP() << "no CP866 module in iconv here";
  const iconv_t to_utf8 = iconv_open("UTF-8", "CP866");
  const Codeset utf8("UTF-8");
  const Codeset cp866("CP866");
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* in_ptr = &in;
    char* out_ptr = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(to_utf8, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
    const std::string library(out, out_ptr);
    EXPECT_EQ(Cp866ToUtf8(std::string(1, in)), library) << std::hex << byte;
    EXPECT_EQ(utf8.FromUtf8(library), library) << std::hex << byte;
    EXPECT_EQ(cp866.FromUtf8(library), std::string(1, in)) << std::hex << byte;
    EXPECT_EQ(utf8.ToCp866(UnicodeOfCp866(static_cast<unsigned char>(byte))), byte)
        << std::hex << byte;
  }
  iconv_close(to_utf8);
}

// The program's text on a terminal of another codeset: what the codeset has in its own bytes,
// every other character one '?', and a byte that starts no well-formed character one '?' too
// (never a wrong byte, never a control).
TEST(Codeset, TextInTheTerminalsCodeset) {
  if (!HasCp866()) GTEST_SKIP() << "no CP866 module in iconv here";
  struct Case {
    const char* codeset;
    std::string utf8, terminal;
  };
  const Case cases[] = {
      {"CP866", "abc 1.\n", "abc 1.\n"},
      {"CP866", "АЯаяпрЁё", "\x80\x9F\xA0\xEF\xAF\xE0\xF0\xF1"},
      {"CP866", "Größe: ä", "Gr??e: ?"},
      {"CP866", "é€😀", "???"},
      {"CP866", "\xD0", "?"},       // cut short
      {"CP866", "\xD0\x41", "?A"},  // no continuation byte
      {"CP866", "\xFF", "?"},
      {"CP866", "\xC0\xB1", "??"},       // an overlong "1"
      {"CP866", "\xE0\x90\x92", "???"},  // an overlong В
      {"CP866", "\xED\xA0\x80", "???"},  // a surrogate
      {"CP866", "\xC2\x9B", "?"},        // C1 CSI (U+009B): no character of code page 866
      {"KOI8-R", "Жук", "\xf6\xd5\xcb"},
      {"ISO-8859-1", "Größe Ж",
       "Gr\xf6\xdf"
       "e ?"},
      {"ISO-8859-7", "σειρά", "\xf3\xe5\xe9\xf1\xdc"},
      {"UTF-8", "Größe σειρά Ж", "Größe σειρά Ж"},
      {"UTF-8", "a\xD0", "a?"},
  };
  for (const Case& c : cases) {
    const Codeset codeset(c.codeset);
    EXPECT_EQ(codeset.FromUtf8(c.utf8), c.terminal) << c.codeset << ": " << c.utf8;
  }
  EXPECT_EQ(Codeset("CP866").Encode(U'ß'), "?");
  EXPECT_EQ(Codeset("CP866").Encode(U'Ж'), "\x86");
}

}  // namespace
}  // namespace fourier
