// The program's side of the web page: what it asks of the page's script (page.js).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace fourier::page {

// Moves up to buffer.size() bytes of what was typed (UTF-8) into the buffer and returns how many;
// the bytes of one key always come together, in the same call.
std::size_t TakeInput(std::span<unsigned char> buffer);
// Whether more typed bytes wait in the page.
bool InputWaiting();

// Writes UTF-8 bytes (with the terminal's control sequences) to the page's terminal.
void Write(std::string_view utf8);

// Shows a 640x350 screen of palette indices on the page's canvas, in the 16 colours given as
// r, g, b bytes.
void ShowPicture(std::span<const std::uint8_t> indices, std::span<const std::uint8_t> palette);

// Tells the page that a picture is complete (it counts them).
void NotePictureFinished();

// Shows a table in CSV (UTF-8) below the terminal, with a link that saves those same bytes.
void ShowTable(std::string_view csv);

// Sleeps for ms milliseconds while the page runs on (its events, its drawing).
void Sleep(int ms);

// Lets the page run when the program has kept it waiting for more than a frame: a work break.
void YieldIfDue();

}  // namespace fourier::page
