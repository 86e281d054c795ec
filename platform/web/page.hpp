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
// The finished picture as SVG, for the page's "save as SVG".
void OfferSvg(std::string_view svg);

// One order of 0 ... highest as the exploring shows it: its curve or the coefficients' spectrum,
// with the order's largest value inside (0, l) and its RMS error over the grid (NaN where there
// is none), each also as the picture's readout writes it. l is the interval's end as text.
struct ExploredOrder {
  int order = 0;
  int highest = 0;
  bool spectrum = false;
  std::string_view l;
  double largest = 0.0;
  std::string_view largest_text;
  double rms = 0.0;
  std::string_view rms_text;
};

// Tells the page which order the picture on the canvas shows while the orders are explored.
void DescribeExploredOrder(const ExploredOrder& shown);

// Tells the page which sound its Listen button asks for while the orders are explored: that of
// S_order at tone_hz (the button's label says so).
void OfferSound(int order, int tone_hz);
// Plays 16-bit mono samples at the sample rate with the page's Web Audio, handed over as they are;
// a sound still playing stops first.
void PlaySound(std::span<const std::int16_t> samples, int sample_rate);
// Stops the sound playing, if any.
void StopSound();

// Sleeps for ms milliseconds while the page runs on (its events, its drawing).
void Sleep(int ms);

// Sleeps, the page running on, until a key is typed or at most ms milliseconds.
void SleepUntilTyped(int ms);

// Lets the page run when the program has worked a few milliseconds without a break: a work break.
void WorkBreakIfDue();

}  // namespace fourier::page
