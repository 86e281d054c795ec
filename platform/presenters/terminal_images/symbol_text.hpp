// The characters of a picture drawn as characters over its symbols, so that its texts (the
// message of mode 2, the echo of what was typed, the labels, "^C") can be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/screen.hpp"
#include "platform/presenters/terminal_images/terminal_image.hpp"
#include "platform/text_console/codeset.hpp"

namespace fourier {

// Terminal output that writes the screen's characters, in their colours on black, over a
// picture of `columns` x `rows` cells drawn from the terminal's top-left corner: each text
// starts in the cell under its first character's middle and goes on in the cells to its right
// (cells are seldom exactly 8 pixels wide: so no letter is lost), on the row under its middle;
// what would lie beyond the picture is left out. Where several fall into one cell, the last
// drawn shows. The other cells of that row under a character's pixels are blank: the cells a
// text covers are wholly text.
std::string TextOverSymbols(const Screen& screen, int columns, int rows, TerminalColours colours,
                            const Codeset& codeset);

// The screen's pixels with the box of every character black, for the symbols under
// TextOverSymbols: no piece of a letter shows as a symbol beside the letters or above them.
std::vector<std::uint8_t> PixelsWithoutTexts(const Screen& screen);

}  // namespace fourier
