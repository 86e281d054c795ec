// The message catalogues: the .mo reader on the built catalogue and on made-up ones, and the
// choice of the program's texts.
#include "platform/text_console/messages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fourier {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // UTF-8 source, translation

// Overwrites four bytes in place, so the string must already reach at + 4; it never grows here.
// For the word 28 (0x1C) the byte 1C lands first in little-endian order (shift 0) and last in
// big-endian order (shift 0 at i = 3).
void PutWord(std::string& bytes, std::size_t at, std::uint32_t word, bool big_endian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = big_endian ? 24 - 8 * i : 8 * i;
    bytes[at + i] = static_cast<char>((word >> shift) & 0xFF);
  }
}

// A .mo file as msgfmt lays it out: the header, the two tables, then the NUL-ended strings.
std::string MoBytes(const Entries& entries, bool big_endian = false) {
  const auto count = static_cast<std::uint32_t>(entries.size());
  // The header is seven 4-byte words, hence 28; a table entry is a length and an offset, hence 8
  // bytes. With the six entries of kEntries the tables start at 28 and 76, and the strings at 124.
  const std::uint32_t originals = 28, translations = originals + 8 * count;
  // Both tables are sized before any string is appended, because PutWord fills them in place while
  // the strings grow behind them.
  std::string bytes(translations + 8 * count, '\0');
  // Magic number, revision, number of strings, offsets of the two tables, then a hash table of
  // size 0 at offset 0, which the format allows.
  const std::uint32_t header[] = {0x950412DE, 0, count, originals, translations, 0, 0};
  for (std::size_t i = 0; i < 7; ++i) PutWord(bytes, 4 * i, header[i], big_endian);
  // The table's offset also chooses the half of the pair. The two offsets coincide when there are
  // no entries, but then the inner loop does not run.
  for (std::uint32_t table : {originals, translations}) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string& text = table == originals ? entries[i].first : entries[i].second;
      // The length leaves out the closing NUL but counts any NUL inside the text, as between
      // plural forms.
      PutWord(bytes, table + 8 * i, static_cast<std::uint32_t>(text.size()), big_endian);
      // This must come before the append: the current size is the offset at which the text is
      // about to start.
      PutWord(bytes, table + 8 * i + 4, static_cast<std::uint32_t>(bytes.size()), big_endian);
      bytes += text;
      bytes += '\0';
    }
  }
  return bytes;
}

constexpr std::string_view kPrompt = "Введите число l. ";
const Entries kEntries = {
    {"",
     "Content-Type: text/plain; charset=UTF-8\nLanguage-Team:  French \nX-Language-Name: "
     "Français\n"},                                        // the header
    {"Введите число l. ", "Enter the number l. "},                // a program text
    {"Ёлка\x04Ряд", "in a context"},                              // with a context
    {std::string("Ряд\0Ряды", 13), std::string("one\0many", 8)},  // with plural forms
    {"Ряд Фурье: ", "Série de Fourier: "},  // every character of a translation is kept
    {"€ ", "euro"},                         // any source text is a key, though none has €
};

TEST(MessageCatalogue, ReadsEitherByteOrderAndKeepsTheProgramsTexts) {
  for (const bool big_endian : {false, true}) {
    std::string error;
    const std::optional<MessageCatalogue> catalogue =
        MessageCatalogue::Parse(MoBytes(kEntries, big_endian), error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->Find(kPrompt), "Enter the number l. ");
    static constexpr std::string_view kTitle = "Ряд Фурье: ";
    static constexpr std::string_view kSeries = "Ряд";
    EXPECT_EQ(catalogue->Find(kTitle), "Série de Fourier: ");
    EXPECT_EQ(catalogue->Find("€ "), "euro");
    EXPECT_FALSE(catalogue->Find(kSeries));  // neither the plural nor the context
    EXPECT_FALSE(catalogue->Find(""));       // nor the header
    EXPECT_EQ(catalogue->size(), 3u) << "big-endian " << big_endian;
  }
}

TEST(MessageCatalogue, DamagedBytesAreRefusedWithoutReadingBeyondThem) {
  const std::string good = MoBytes(kEntries);
  std::string error;
  // Every shorter prefix: refused (or, where only the last string's end is cut, never read past).
  for (std::size_t size = 0; size < good.size(); ++size) {
    // The longest prefix lacks just the NUL after "euro", and that too must be refused.
    EXPECT_FALSE(MessageCatalogue::Parse(good.substr(0, size), error)) << size;
  }
  std::string bad_magic = good;
  // The file is little-endian, so byte 0 is the low byte of the magic number; changed, the word
  // matches in neither byte order.
  bad_magic[0] = 'X';
  EXPECT_FALSE(MessageCatalogue::Parse(bad_magic, error));
  EXPECT_EQ(error, "not a compiled message catalogue");
  std::string far_offset = good;
  // The sum skips the header (28), the first entry (8) and the second entry's length (4). That
  // text is 29 bytes long, so offset plus length also passes 0x7FFFFFFF, the limit of a signed
  // 32-bit sum.
  PutWord(far_offset, 28 + 8 + 4, 0x7FFFFFF0, false);  // the second source text far away
  EXPECT_FALSE(MessageCatalogue::Parse(far_offset, error));
  std::string huge_count = good;
  // Byte 8 holds the number of strings. In 32 bits, 28 + 8 * 0xFFFFFFFF wraps round to 20, which
  // would look like a table ending inside the file.
  PutWord(huge_count, 8, 0xFFFFFFFF, false);
  EXPECT_FALSE(MessageCatalogue::Parse(huge_count, error));
  std::string new_revision = good;
  // The upper half of the revision word is the major revision, here 1 with minor 0.
  PutWord(new_revision, 4, 0x00010000, false);
  EXPECT_FALSE(MessageCatalogue::Parse(new_revision, error));
  // A file that cannot be opened gives an empty result, like damaged bytes, and no exception.
  EXPECT_FALSE(MessageCatalogue::Read("/nonexistent/fourier.mo", error));
}

// A text that is not well-formed UTF-8 makes the whole catalogue damaged, whether it is a source
// text or a translation, and even where the reader would have left the entry out.
TEST(MessageCatalogue, IllFormedUtf8AnywhereRefusesTheCatalogue) {
  struct Case {
    const char* name;
    Entries entries;
  };
  // Each catalogue has one entry and a sound layout, so the text alone can cause the refusal.
  // Decoded without a check for overlong forms, C1 85 would give 1 * 64 + 5 = 69, the letter E.
  const Case cases[] = {
      {"an overlong E in a translation", {{"Введите число l. ", "\xC1\x85nter the number l. "}}},
      {"an overlong letter in a source text", {{"\xE0\x90\x92ведите", "Enter"}}},
      {"a surrogate", {{"Ряд", "\xED\xA0\x80"}}},
      {"beyond U+10FFFF", {{"Ряд", "\xF4\x90\x80\x80"}}},
      {"cut short", {{"Ряд", "series\xD0"}}},
      {"in an entry with a context", {{"Ёлка\x04Ряд", "\xC0\xAF"}}},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check below.
    std::string error;
    EXPECT_FALSE(MessageCatalogue::Parse(MoBytes(c.entries), error)) << c.name;
    // The exact message shows that the encoding was the reason, not the tables.
    EXPECT_EQ(error, "the catalogue has text that is not well-formed UTF-8") << c.name;
  }
}

// A control character in a text would reach the terminal or its title as it is (an OSC 52 sets the
// clipboard): the whole catalogue is refused, wherever the character is. The line end, a
// context's 0x04 and the NULs between plural forms are the layout, not text (kEntries has them).
TEST(MessageCatalogue, AControlCharacterAnywhereRefusesTheCatalogue) {
  struct Case {
    const char* name;
    Entries entries;
  };
  const Case cases[] = {
      {"an OSC 52 in a translation", {{"Ряд", "\x1B]52;c;aGk=\x07series"}}},
      {"a tab", {{"Ряд", "series\t"}}},
      {"a carriage return", {{"Ряд", "series\r"}}},
      {"a NUL outside plural forms", {{"Ряд", std::string("ser\0ies", 7)}}},
      {"DEL", {{"Ряд", "series\x7F"}}},
      {"a C1 CSI (U+009B)",
       {{"Ряд",
         "\xC2\x9B"
         "31mseries"}}},
      {"U+0080", {{"Ряд", "\xC2\x80"}}},
      {"in a source text", {{"Ряд\x1B", "series"}}},
      {"in the header", {{"", "Content-Type: text/plain; charset=UTF-8\n\x1B[2J"}}},
      {"in a plural form", {{std::string("Ряд\0Ряды", 13), std::string("one\0\x1B", 5)}}},
      {"in an entry with a context", {{"Ёлка\x04Ряд", "in a\x07 context"}}},
  };
  for (const Case& c : cases) {
    Entries entries = kEntries;
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    std::string error;
    EXPECT_FALSE(MessageCatalogue::Parse(MoBytes(entries), error)) << c.name;
    EXPECT_EQ(error, "the catalogue has control characters in its texts") << c.name;
  }
  // The line end of a translation stays, and U+00A0, the first character after the C1 controls.
  std::string error;
  const std::optional<MessageCatalogue> kept =
      MessageCatalogue::Parse(MoBytes({{"Ряд", "two\nlines"}, {"Фурье", "\xC2\xA0"}}), error);
  ASSERT_TRUE(kept) << error;
  static constexpr std::string_view kSeries = "Ряд";
  static constexpr std::string_view kFourier = "Фурье";
  EXPECT_EQ(kept->Find(kSeries), "two\nlines");
  EXPECT_EQ(kept->Find(kFourier), "\xC2\xA0");
}

// The catalogue msgfmt built from po/en.po: every text a person reads has an ASCII translation.
TEST(MessageCatalogue, TheBuiltEnglishCatalogueTranslatesEveryText) {
  std::string error;
  const std::optional<MessageCatalogue> english = MessageCatalogue::Read(FOURIER_ENGLISH_MO, error);
  ASSERT_TRUE(english) << FOURIER_ENGLISH_MO << ": " << error;
  static constexpr std::string_view kInterval = "Задайте интервал (-l,l). Введите число l. ";
  static constexpr std::string_view kHarmonics =
      "Введите количество приближений функции рядами Фурье, число от 1 до 100 . ";
  static constexpr std::string_view kTitle = "Ряд Фурье: ";
  static constexpr std::string_view kDisplay =
      "Нарисовать графики? Нажмите 1 если все одновременно,";
  static constexpr std::string_view kDisplayMore =
      " и 2 если поочерёдно, а для выхода из прогр любую клавишу. ";
  static constexpr std::string_view kNext = "Для рисования следующего графика нажимайте Enter. ";
  static constexpr std::string_view kWindow = "Ряд Фурье: приближение ступенчатой функции";
  static constexpr std::string_view kFunctionWindow = "Ряд Фурье: приближение функции {formula}";
  static constexpr std::string_view kOrderTitle = "Ряд Фурье: S_{k} из {n}";
  static constexpr std::string_view kWindowDone =
      "Ряд Фурье: построение окончено. Закрыть окно: {keys}";
  static constexpr std::string_view kPressAKeyToClose =
      "Нажмите любую клавишу, чтобы закрыть окно.";
  static constexpr std::string_view kHowToFinish =
      "Построение окончено. Чтобы выйти, нажмите {keys} здесь или в окне либо закройте окно.";
  static constexpr std::string_view kOr = " или ";
  static constexpr std::string_view kExploredTitle =
      "Ряд Фурье: S_{k} из {n} {dash} {arrows}, Esc {dash} конец";
  static constexpr std::string_view kReadout = "S_{k}: наибольшее {max}, ср. кв. ошибка {rms}";
  static constexpr std::string_view kOrderAboveN = "Порядок {k} больше числа приближений {n}.";
  static constexpr std::string_view kUseAPoint = "дробную часть числа пишите после точки: {number}";
  const std::vector<std::pair<std::string_view, std::string_view>> texts = {
      {kInterval, "Set the interval (-l,l). Enter the number l. "},
      {kHarmonics, "Enter the number of Fourier series approximations, a number from 1 to 100 . "},
      {kTitle, "Fourier series: "},
      {kDisplay, "Draw the graphs? Press 1 for all at once,"},
      {kDisplayMore, " 2 for one at a time, or any other key to quit. "},
      {kNext, "Press Enter to draw the next graph. "},
      {kWindow, "Fourier series: approximating a step function"},
      {kFunctionWindow, "Fourier series: approximating f(x) = {formula}"},
      {kOrderTitle, "Fourier series: S_{k} of {n}"},
      {kWindowDone, "Fourier series: done. Close the window: {keys}"},
      {kHowToFinish, "Done. To quit, press {keys} here or in the window, or close the window."},
      {kOr, " or "},
      {kExploredTitle, "Fourier series: S_{k} of {n} {dash} {arrows}, Esc to end"},
      {kReadout, "S_{k}: max {max}, rms {rms}"},
      {kPressAKeyToClose, "Press any key to close the window."},
      {kOrderAboveN, "The order {k} is above the number of harmonics {n}."},
      {kUseAPoint, "use a point for the decimals: {number}"},
  };
  EXPECT_EQ(english->size(), texts.size());
  for (const auto& [russian, translation] : texts) EXPECT_EQ(english->Find(russian), translation);
}

TEST(Messages, TranslatedIsTheSourceTextUntilACatalogueIsChosen) {
  const std::string_view unknown = "pi*x/l)";
  EXPECT_EQ(Translated(kPrompt).data(), kPrompt.data());
  std::string error;
  UseMessages(MessageCatalogue::Parse(MoBytes(kEntries), error));
  EXPECT_EQ(Translated(kPrompt), "Enter the number l. ");
  EXPECT_EQ(Translated(unknown), unknown);
  UseMessages(std::nullopt);
  EXPECT_EQ(Translated(kPrompt), kPrompt);
}

// The header's fields name a language the program does not ship: the value after the colon,
// its blanks taken off; a field it lacks, or one only begun like another, is empty.
TEST(MessageCatalogue, TheHeaderFieldsNameTheLanguage) {
  std::string error;
  const std::optional<MessageCatalogue> catalogue =
      MessageCatalogue::Parse(MoBytes(kEntries), error);
  ASSERT_TRUE(catalogue) << error;
  EXPECT_EQ(catalogue->HeaderField("Language-Team"), "French");
  EXPECT_EQ(catalogue->HeaderField("X-Language-Name"), "Français");
  EXPECT_EQ(catalogue->HeaderField("Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(catalogue->HeaderField("Language"), "");
  EXPECT_EQ(catalogue->HeaderField("X-Language"), "");
  const std::optional<MessageCatalogue> headless =
      MessageCatalogue::Parse(MoBytes({{"Ряд", "series"}}), error);
  ASSERT_TRUE(headless) << error;
  EXPECT_EQ(headless->HeaderField("Language-Team"), "");
}

TEST(Messages, FilledReplacesEveryPlaceholderAndNothingElse) {
  struct Case {
    std::string_view text, placeholder, value, filled;
  };
  const Case cases[] = {
      {"S_{k} из {n}", "{k}", "3", "S_3 из {n}"},
      {"{dash} a {dash}", "{dash}", "-", "- a -"},
      {"{k}{k}", "{k}", "{k}{k}", "{k}{k}{k}{k}"},  // a value holding the placeholder stays
      {"no placeholder", "{k}", "3", "no placeholder"},
      {"{k", "{k}", "3", "{k"},
      {"{k}", "{k}", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filled(std::string(c.text), c.placeholder, c.value), c.filled) << c.text;
  }
}

}  // namespace
}  // namespace fourier
