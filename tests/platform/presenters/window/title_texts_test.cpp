// The texts of the window and of a titled terminal: the title while the orders are explored, with
// the signs its codeset can show, and the titles that name a function other than the step.
#include "platform/presenters/window/title_texts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_console/codeset.hpp"

namespace fourier {
namespace {

// The dash and the arrows where the codeset has them (UTF-8), else their ASCII stand-ins; the
// Russian letters in the codeset's own bytes either way.
TEST(ExploredOrderTitle, NamesTheOrderAndTheKeysInTheCodesetShownIn) {
  EXPECT_EQ(ExploredOrderTitle(5, 7, TitleSigns::kUnicode),
            "Ряд Фурье: S_5 из 7 — ←/→, Esc — конец");
  const Codeset koi8("KOI8-R");
  EXPECT_EQ(
      koi8.FromUtf8(ExploredOrderTitle(0, 100, TitleSigns::kAscii)),
      "\xf2\xd1\xc4 \xe6\xd5\xd2\xd8\xc5: S_0 \xc9\xda 100 - <-/->, Esc - \xcb\xcf\xce\xc5\xc3");
}

// A function other than the step: the run's title names its formula, and the orders' titles
// have it after them; without one, the titles are the step's.
TEST(RunTitle, NamesTheFunctionWhenItIsNotTheStep) {
  EXPECT_EQ(RunTitle(), "Ряд Фурье: приближение ступенчатой функции");
  EXPECT_EQ(RunTitle(), TitleTextOf(TitleText::kTitle));
  EXPECT_EQ(RunTitle("x / l"), "Ряд Фурье: приближение функции x / l");
  EXPECT_EQ(OrderTitle(3, 7), "Ряд Фурье: S_3 из 7");
  EXPECT_EQ(OrderTitle(3, 7, "(x / l)^2"), "Ряд Фурье: S_3 из 7 ((x / l)^2)");
  EXPECT_EQ(ExploredOrderTitle(5, 7, TitleSigns::kUnicode, "x / l"),
            "Ряд Фурье: S_5 из 7 (x / l) — ←/→, Esc — конец");
}

}  // namespace
}  // namespace fourier
