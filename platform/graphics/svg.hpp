// Pictures as SVG drawings: for slides, LaTeX and print, scaling without blur.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/drawing.hpp"

namespace fourier {

// The drawing as SVG on the 640x350 view box on black: each chain of connected lines of one
// colour (a curve) one path, its points merged at pixel resolution; a line alone (the grid, the
// axes) a line; a filled mask one path of its rows' runs; each text a text in a monospace font
// at its 8x8 position, in UTF-8.
std::string EncodeSvg(const Drawing& drawing);

// The file name of a finished picture as SVG: picture-all.svg, explore-3.svg, ...
std::string SvgFileName(std::string_view name);

// Writes the drawing as SVG into a new file renamed to `path` once complete; on failure nothing
// is left and it returns false with the reason, naming the file.
bool WriteSvg(const std::string& path, const Drawing& drawing, std::string& error);

}  // namespace fourier
