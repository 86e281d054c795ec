// The numbers behind the pictures as a machine-readable file: the stored grid and coefficients
// (decimal and their exact bits), the integrals the coefficients approximate, and per order the
// highest value inside (0, l) and the error against f.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/series.hpp"
#include "platform/files/files.hpp"
#include "platform/runtime/exit_codes.hpp"

namespace fourier {

// A format of the export: the name ending that chooses it (in any case) and the writer of its
// text, which names the setup's function when `with_function` is set.
struct ExportFormat {
  std::string_view suffix;
  std::string (*text)(const SeriesSetup& setup, bool with_function);
};

// Every export format, one row each: a new format is a row and its writer. The first is also the
// format written to standard output.
std::span<const ExportFormat> ExportFormats();

// Where the table goes: a file, or standard output for "-".
struct ExportTarget {
  std::string path;
  const ExportFormat* format = nullptr;
  bool to_standard_output() const { return path == "-"; }
};

// The format whose suffix the name ends in (CSV for .csv, JSON for .json), CSV on standard
// output for "-"; nullopt with the message for any other name.
std::optional<ExportTarget> ParseExportTarget(std::string_view file, std::string& error);

// The table in the format: CSV with one row per order k = 0 ... max(n, 0) and named columns, the
// setup's l, h, m and n repeated on every row; JSON as one object with l, h, m, n and a list of
// the orders. Every Real is written with 17 significant digits (its value is a double exactly,
// so they read back to the same bits) and as C99 hexadecimal of its exact bits. With
// `with_function` (a function chosen by name) the function's name is one more setup column
// (CSV) or key (JSON), "function", after the others; without it the table does not name it.
std::string ExportText(const SeriesSetup& setup, const ExportFormat& format,
                       bool with_function = false);

// The export file, written safely: a new file is made beside it before the dialogue (so that a
// name that cannot be written is found at the start) and renamed into place once complete, so
// that on any failure, or a run that ends before the listing, the previous file (or none) stays.
// A symbolic link, or anything but a regular file, in its place is refused.
class ExportFile {
 public:
  // Checks the path and makes the new file beside it; nullopt with the message when it cannot
  // be used.
  static std::optional<ExportFile> Open(const std::string& path, std::string& error);

  // Writes the whole text and puts the file in place; false with the message when that fails.
  bool WriteAndClose(std::string_view text, std::string& error);

 private:
  ExportFile(ReplacingFile file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  ReplacingFile file_;
  std::string path_;
};

}  // namespace fourier
