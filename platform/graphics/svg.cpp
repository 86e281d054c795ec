// The SVG of a drawing: a few element kinds written as text. Of Debian's libraries, cairo's SVG
// surface writes texts as glyph outlines (not text) and a curve as it is stroked, and libxml2's
// writer would add only the escaping, for a dependency in every build.
#include "platform/graphics/svg.hpp"

#include <cstdio>
#include <optional>

#include "platform/files/files.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/text_console/quoted.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier {
namespace {

std::string ColourOf(std::uint8_t index) {
  const Rgb rgb = kDefaultPalette[index & 0x0F];
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
  return text;
}

// The centre of pixel column or row v, v + 0.5, exactly.
std::string Middle(std::int64_t v) {
  char text[32];
  const long long whole = v >= 0 ? v : -(v + 1);
  std::snprintf(text, sizeof text, "%s%lld.5", v >= 0 ? "" : "-", whole);
  return text;
}

// A pixel's centre: lines run through the centres of their end pixels.
std::string Centre(std::int64_t x, std::int64_t y) {
  return Middle(x) + " " + Middle(y);
}

// The text of a picture, escaped for XML; a control character (which XML does not take) and a
// byte that starts no UTF-8 character as '?'.
std::string XmlText(std::string_view utf8) {
  std::string text;
  ForEachCharacter(utf8, [&text](char32_t code_point) {
    switch (code_point) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      default: {
        const bool control = code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
        text += control ? "?" : EncodeUtf8(code_point);
      }
    }
  });
  return text;
}

// Writes the lines from `first` on that chain with it: the same colour, each starting where the
// one before ended. Returns the index after the chain.
std::size_t WriteChain(const std::vector<DrawnLine>& lines, std::size_t first, std::size_t end,
                       std::string& svg) {
  std::size_t last = first;
  while (last + 1 < end && lines[last + 1].colour == lines[first].colour &&
         lines[last + 1].x1 == lines[last].x2 && lines[last + 1].y1 == lines[last].y2) {
    ++last;
  }
  const DrawnLine& start = lines[first];
  const std::string stroke = "\" stroke=\"" + ColourOf(start.colour) + "\"/>\n";
  if (last == first) {
    svg += "<line x1=\"" + Middle(start.x1) + "\" y1=\"" + Middle(start.y1) + "\" x2=\"" +
           Middle(start.x2) + "\" y2=\"" + Middle(start.y2) + stroke;
    return last + 1;
  }
  svg += "<path fill=\"none\" d=\"M" + Centre(start.x1, start.y1);
  std::int64_t x = start.x1, y = start.y1;
  for (std::size_t i = first; i <= last; ++i) {
    if (lines[i].x2 == x && lines[i].y2 == y) continue;  // the same pixel: nothing to add
    x = lines[i].x2;
    y = lines[i].y2;
    svg += ' ';
    svg += Centre(x, y);
  }
  svg += stroke;
  return last + 1;
}

void WriteRuns(const std::vector<DrawnRun>& runs, std::string& svg) {
  if (runs.empty()) return;
  svg += "<path stroke=\"none\" fill=\"" + ColourOf(runs.front().colour) + "\" d=\"";
  for (const DrawnRun& run : runs) {
    char text[64];
    std::snprintf(text, sizeof text, "M%d %dh%dv1h-%dz", run.x, run.y, run.length, run.length);
    svg += text;
  }
  svg += "\"/>\n";
}

void WriteText(const DrawnText& text, std::string& svg) {
  // The 8x8 font's baseline is a pixel above the glyph's bottom row.
  svg += "<text x=\"" + std::to_string(text.x) + "\" y=\"" + std::to_string(text.y + 7) +
         "\" fill=\"" + ColourOf(text.colour) + "\">" + XmlText(text.utf8) + "</text>\n";
}

}  // namespace

std::string EncodeSvg(const Drawing& drawing) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"350\" "
      "viewBox=\"0 0 640 350\" shape-rendering=\"crispEdges\" stroke-width=\"1\" "
      "stroke-linecap=\"square\" font-family=\"monospace\" font-size=\"8\" "
      "xml:space=\"preserve\">\n"
      "<rect width=\"640\" height=\"350\" fill=\"#000000\"/>\n";
  std::size_t line = 0, text = 0, mask = 0;
  for (std::size_t i = 0; i < drawing.order.size();) {
    switch (drawing.order[i]) {
      case Drawing::Kind::kLine: {
        // The lines that come one after another, as chains.
        std::size_t end = line;
        while (i < drawing.order.size() && drawing.order[i] == Drawing::Kind::kLine) {
          ++i;
          ++end;
        }
        while (line < end) line = WriteChain(drawing.lines, line, end, svg);
        break;
      }
      case Drawing::Kind::kText:
        WriteText(drawing.texts[text++], svg);
        ++i;
        break;
      case Drawing::Kind::kRuns:
        WriteRuns(drawing.masks[mask++], svg);
        ++i;
        break;
    }
  }
  svg += "</svg>\n";
  return svg;
}

std::string SvgFileName(std::string_view name) {
  // As the PNG's: picture-NAME for the display modes' pictures, NAME where it says its kind.
  const bool named_kind = name.find('-') != std::string_view::npos;
  return (named_kind ? "" : "picture-") + std::string(name) + ".svg";
}

bool WriteSvg(const std::string& path, const Drawing& drawing, std::string& error) {
  std::string reason;
  std::optional<ReplacingFile> file = ReplacingFile::Create(path, reason);
  if (file && file->Commit(EncodeSvg(drawing), reason)) return true;
  error = "cannot save " + Quoted(path) + ": " + reason;
  return false;
}

}  // namespace fourier
