// The texts of the window and of a titled terminal: the title while the orders are explored, in
// the codeset it is shown in.
#include "platform/presenters/window/title_texts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/messages.hpp"

namespace fourier {
namespace {

// The dash and the arrows where the codeset has them (UTF-8), else their ASCII stand-ins; the
// Russian letters in the codeset's own bytes either way.
TEST(ExploredOrderTitle, NamesTheOrderAndTheKeysInTheCodesetShownIn) {
  EXPECT_EQ(ExploredOrderTitle(5, 7, Codeset("UTF-8")), "Ряд Фурье: S_5 из 7 — ←/→, Esc — конец");
  const Codeset koi8("KOI8-R");
  EXPECT_EQ(ExploredOrderTitle(0, 100, koi8),
            koi8.FromCp866(*Utf8ToCp866("Ряд Фурье: S_0 из 100 - <-/->, Esc - конец")));
}

}  // namespace
}  // namespace fourier
