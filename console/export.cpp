// Export tables in CSV and JSON, and the safe creation of their file.
#include "console/export.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "analysis/accuracy.hpp"
#include "platform/text_console/quoted.hpp"

namespace fourier {
namespace {

// Turns a filled SeriesSetup into a CSV or JSON table and puts it in a file. Rows gathers the
// values of each order, Fields and SetupFields make named strings of them through a Writer that
// knows the style, and Csv and Json lay out those same pairs. ExportFormats ties each layout to a
// file ending, by which ParseExportTarget chooses it. An ExportFile is opened before there is any
// text, and WriteAndClose later commits the complete text in one step.
bool EndsWith(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    // Only the text is lowered, so a suffix in the format table must be in small letters:
    // "OUT.CSV" then matches ".csv". The cast is needed because tolower is undefined for negative
    // char values.
    if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
  }
  return true;
}

// 17 significant digits: enough for any double to read back to itself.
std::string Decimal(Extended value) {
  char text[64];
  // An Extended is rounded to double here, while a Real passes unchanged. The decimal point
  // follows LC_NUMERIC; main sets only LC_CTYPE, so it stays a point and cannot be taken for a CSV
  // comma.
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
  return text;
}

// The exact bits: a Real's 40-bit significand fits a double's 53, and its range the double's.
std::string Hexadecimal(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value.value()));
  return text;
}

// One row of the table: the named values of order k, nullopt where there is none.
struct Row {
  std::int16_t k;
  Real a;
  std::optional<Real> b;  // no b_0
  std::optional<Extended> a_integral, b_integral;
  OrderAccuracy accuracy;
};

std::vector<Row> Rows(const SeriesSetup& setup) {
  // A negative n still gives one row, that of order 0: n = -5 makes top 0. Csv relies on there
  // being a first row for its header.
  const std::int16_t top = std::max<std::int16_t>(setup.n, 0);
  const std::vector<OrderAccuracy> accuracy = Accuracy(setup, top);
  std::vector<Row> rows;
  for (std::int16_t k = 0; k <= top; ++k) {
    // ListSeries stores no b[0], so order 0 gets nullopt in both sine columns rather than a number
    // that would look computed. The accuracy list is indexed by order, and so needs top + 1
    // entries.
    rows.push_back({k, setup.a[k], k == 0 ? std::nullopt : std::optional<Real>(setup.b[k]),
                    IntegralCoefficient(setup, kCosine, k),
                    k == 0 ? std::nullopt : IntegralCoefficient(setup, kSine, k), accuracy[k]});
  }
  return rows;
}

// Writes values in the CSV or JSON way: a missing value is empty, or null.
class Writer {
 public:
  enum class Style { kCsv, kJson };
  explicit Writer(Style style) : json_(style == Style::kJson) {}
  std::string Missing() const { return json_ ? "null" : ""; }
  std::string Number(std::optional<Extended> value) const {
    return value ? Decimal(*value) : Missing();
  }
  // A name, which is letters only: as it is, or quoted in JSON.
  std::string Name(std::string_view name) const {
    // Nothing is escaped, so this holds only for names without quotes, backslashes or commas.
    return json_ ? std::string(1, '"').append(name).append(1, '"') : std::string(name);
  }
  std::string Bits(std::optional<Real> value) const {
    if (!value) return Missing();
    const std::string bits = Hexadecimal(*value);
    // JSON has no hexadecimal numbers, so a value such as 0x1p-1 has to travel as a string.
    return json_ ? std::string(1, '"').append(bits).append(1, '"') : bits;
  }

 private:
  bool json_;
};

// The columns of a row, in the order of the header, and the setup's columns after them.
std::vector<std::pair<const char*, std::string>> Fields(const Writer& w, const Row& row) {
  return {
      {"k", std::to_string(row.k)},
      {"a", w.Number(row.a.value())},
      {"b", row.b ? w.Number(row.b->value()) : w.Missing()},
      {"a_integral", w.Number(row.a_integral)},
      {"b_integral", w.Number(row.b_integral)},
      {"max_s_inside", w.Number(row.accuracy.largest_inside)},
      {"rms_error", w.Number(row.accuracy.rms_error)},
      {"a_hex", w.Bits(row.a)},
      {"b_hex", w.Bits(row.b)},
  };
}

std::vector<std::pair<const char*, std::string>> SetupFields(const Writer& w,
                                                             const SeriesSetup& setup,
                                                             bool with_function) {
  // n is written as stored, so a negative one appears here unchanged although the table then has
  // the row of order 0.
  std::vector<std::pair<const char*, std::string>> fields = {
      {"l", w.Number(setup.l.value())}, {"h", w.Number(setup.h.value())},
      {"m", std::to_string(setup.m)},   {"n", std::to_string(setup.n)},
      {"l_hex", w.Bits(setup.l)},       {"h_hex", w.Bits(setup.h)},
  };
  // Added last, so the other columns keep their positions with or without it.
  if (with_function) fields.emplace_back("function", w.Name(setup.function->name));
  return fields;
}

std::string Csv(const SeriesSetup& setup, bool with_function) {
  const Writer w(Writer::Style::kCsv);
  const auto setup_fields = SetupFields(w, setup, with_function);
  std::string text;
  bool header = true;
  for (const Row& row : Rows(setup)) {
    auto fields = Fields(w, row);
    fields.insert(fields.end(), setup_fields.begin(), setup_fields.end());
    // The names come from the first row's own fields, which keeps header and values in step: a
    // column added to Fields or SetupFields appears in both.
    if (header) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += ',';
        text += fields[i].first;
      }
      text += "\n";
      header = false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += ',';
      // Values go in unquoted, which works as long as none holds a comma, a quote or a line break.
      text += fields[i].second;
    }
    text += "\n";
  }
  return text;
}

std::string JsonObject(const std::vector<std::pair<const char*, std::string>>& fields) {
  std::string text = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ", ";
    text += '"';
    text += fields[i].first;
    text += "\": ";
    // The value is already JSON text from the Writer, quoted where needed; quoting it again here
    // would turn numbers into strings.
    text += fields[i].second;
  }
  return text + "}";
}

std::string Json(const SeriesSetup& setup, bool with_function) {
  const Writer w(Writer::Style::kJson);
  auto fields = SetupFields(w, setup, with_function);
  std::string orders = "[";
  bool first = true;
  for (const Row& row : Rows(setup)) {
    // The comma goes before every row but the first, so none trails after the last, which JSON
    // forbids.
    orders += first ? "\n    " : ",\n    ";
    orders += JsonObject(Fields(w, row));
    first = false;
  }
  // The finished array is passed off as one more field, so the loop below writes it like the
  // others, as the last key.
  fields.push_back({"orders", orders + "\n  ]"});
  std::string text = "{\n";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    text += "  \"" + std::string(fields[i].first) + "\": " + fields[i].second;
    text += i + 1 < fields.size() ? ",\n" : "\n";
  }
  return text + "}\n";
}

}  // namespace

std::span<const ExportFormat> ExportFormats() {
  // Static, because the returned span and the format pointers kept in each ExportTarget outlive
  // this call.
  static constexpr ExportFormat kFormats[] = {
      {".csv", Csv},
      {".json", Json},
  };
  return kFormats;
}

std::optional<ExportTarget> ParseExportTarget(std::string_view file, std::string& error) {
  const std::span<const ExportFormat> formats = ExportFormats();
  if (file == "-") return ExportTarget{std::string(file), &formats.front()};
  for (const ExportFormat& format : formats) {
    if (EndsWith(file, format.suffix)) return ExportTarget{std::string(file), &format};
  }
  std::string suffixes;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // Two formats give ".csv or .json"; with a third, a comma would part the first two and "or"
    // would come before the last.
    if (i > 0) suffixes += i + 1 < formats.size() ? ", " : " or ";
    suffixes += formats[i].suffix;
  }
  error = "the export file " + Quoted(file) + " must end in " + suffixes +
          " (or be - for standard output)";
  return std::nullopt;
}

std::string ExportText(const SeriesSetup& setup, const ExportFormat& format, bool with_function) {
  return format.text(setup, with_function);
}

std::optional<ExportFile> ExportFile::Open(const std::string& path, std::string& error) {
  const std::string cannot = "cannot create the export file " + Quoted(path) + ": ";
  // What is there already is replaced only when it is a file like the one to come.
  std::string reason;
  if (!ReplaceableByRegularFile(path, reason)) {
    error = cannot + reason;
    return std::nullopt;
  }
  // The new file is made only after the check above, so a refused path leaves nothing behind. The
  // reason is filled by whichever step failed.
  std::optional<ReplacingFile> file = ReplacingFile::Create(path, reason);
  if (!file) {
    error = cannot + reason;
    return std::nullopt;
  }
  // The path is kept only to name the file in a later error message.
  return ExportFile(std::move(*file), path);
}

bool ExportFile::WriteAndClose(std::string_view text, std::string& error) {
  std::string reason;
  // On success the error is left as it was, so callers must go by the result and not by the text.
  if (file_.Commit(text, reason)) return true;
  error = "cannot write the export file " + Quoted(path_) + ": " + reason;
  return false;
}

}  // namespace fourier
