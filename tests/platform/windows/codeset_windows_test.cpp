// Codesets by Windows' code pages: the program's UTF-8 text in another codeset and the
// characters of that codeset's bytes.
#include "platform/text_console/codeset.hpp"

#include <gtest/gtest.h>

namespace fourier {
namespace {

TEST(CodesetOnWindows, CodePagesByTheirNames) {
  struct Case {
    const char* codeset;
    std::string zhe;     // Ж in the codeset
    unsigned char byte;  // a byte of the codeset
    char32_t character;  // and its character
  };
  const Case cases[] = {
      {"CP1251", "\xc6", 0xc6, U'Ж'},    {"windows-1251", "\xc6", 0xdf, U'Я'},
      {"KOI8-R", "\xf6", 0xf6, U'Ж'},    {"CP866", "\x86", 0x86, U'Ж'},
      {"CP437", "?", 0x82, U'é'},  // no Cyrillic there
      {"NO-SUCH-CODESET", "?", 0x82, 0},
  };
  for (const Case& c : cases) {
    const Codeset codeset(c.codeset);
    EXPECT_FALSE(codeset.terminal_is_utf8()) << c.codeset;
    EXPECT_EQ(codeset.FromUtf8("Ж1"), c.zhe + "1") << c.codeset;
    EXPECT_EQ(codeset.UnicodeOfTerminalByte(c.byte), c.character) << c.codeset;
  }
  const Codeset utf8("UTF-8");
  EXPECT_EQ(utf8.FromUtf8("Ж"), "Ж");
  EXPECT_EQ(Codeset("CP1252").FromUtf8("Größe Ж"),
            "Gr\xf6\xdf"
            "e ?");
}

TEST(CodesetOnWindows, TheTerminalsCodesetIsUtf8) {
  EXPECT_EQ(TerminalCodesetName(), "UTF-8");
}

}  // namespace
}  // namespace fourier
