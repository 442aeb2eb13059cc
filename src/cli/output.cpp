/*
 * Turns query cursors and single values into printed output in three forms. TableFromCursor reads
 * every row into a Table of Values. Each Value carries a `shown` text in the workstation's
 * settings, a `plain` text for scripts and, for numbers and booleans, a typed value. PrintTable
 * and PrintValue then pick which of these to emit by Format: `shown` padded into columns for text,
 * `plain` for CSV, and typed JSON built by Json(). The cursor is rewound with First, so its
 * earlier position is not kept.
 */
#include "cli/output.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "db/cursor/query.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::cli {

namespace {

// A cell is quoted only when it holds a comma, a quote, CR or LF, and each inner quote is doubled:
// say "hi" becomes "say ""hi""". A line break inside the quotes stays part of one CSV record.
std::string CsvCell(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Cells are joined by commas with no trailing separator, so an empty vector prints an empty line.
void PrintCsvRow(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvCell(cells[i]);
  }
  std::printf("%s\n", line.c_str());
}

// Width is measured with vesk::rtl::Length, the same measure PrintTable uses for its widths, so
// padding and widths agree. A longer string is returned whole, never cut.
std::string Pad(const std::string& s, std::size_t width) {
  const std::size_t len = vesk::rtl::Length(s);
  return len >= width ? s : s + std::string(width - len, ' ');
}

// ISO 8601: the date, the time, or both joined by "T"; milliseconds when set.
std::string IsoDateTime(TDateTime dt, TFieldType type) {
  char text[40];
  std::string out;
  // The date part is skipped only for ftTime and the time part only for ftDate. At 10:00:00.250 on
  // 2024-03-01, ftDateTime gives 2024-03-01T10:00:00.250, ftDate gives 2024-03-01 and ftTime gives
  // 10:00:00.250.
  if (type != TFieldType::ftTime) {
    const auto d = vesk::rtl::DecodeDate(dt);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    out = text;
  }
  if (type != TFieldType::ftDate) {
    const auto t = vesk::rtl::DecodeTime(dt);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    if (!out.empty()) out += 'T';
    out += text;
    // A zero millisecond count adds no fraction, so whole seconds print as 10:00:00.
    if (t.msec != 0) {
      std::snprintf(text, sizeof text, ".%03d", t.msec);
      out += text;
    }
  }
  return out;
}

// The field's current value, typed by its kind; `point` is the workstation's
// format settings with a decimal point.
Value CellValue(TField& f, const vesk::rtl::TFormatSettings& point) {
  Value v;
  // Null returns before AsString is called, so both `shown` and `plain` stay "".
  if (f.IsNull()) {
    v.kind = Value::Kind::Null;
    return v;
  }
  v.shown = f.AsString();
  switch (f.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
      // This returns a fresh Value, so the AsString text set above is dropped and `shown` becomes
      // the decimal digits of the integer.
      return Value::Integer(f.AsLargeInt());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      v.kind = Value::Kind::Float;
      v.number = f.AsFloat();
      // Formatting with `point` makes `plain` always use '.', whatever separator the workstation
      // uses in `shown`.
      v.plain = vesk::rtl::FloatToStr(v.number, point);
      return v;
    case TFieldType::ftBoolean:
      v.kind = Value::Kind::Boolean;
      v.boolean = f.AsBoolean();
      v.plain = v.boolean ? "true" : "false";
      return v;
    // Dates keep Kind::Text, so JSON writes them as the ISO string held in `plain`.
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      v.plain = IsoDateTime(f.AsDateTime(), f.DataType());
      return v;
    default:
      v.plain = v.shown;
      return v;
  }
}

// Integers, floats and booleans become typed JSON, null becomes JSON null, and every other cell
// becomes the string in `plain`.
nlohmann::ordered_json Json(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Integer: return v.integer;
    case Value::Kind::Float: return v.number;
    case Value::Kind::Boolean: return v.boolean;
    case Value::Kind::Text: break;
  }
  return v.plain;
}

}  // namespace

Value Value::Text(std::string text) {
  Value v;
  v.shown = v.plain = std::move(text);
  return v;
}

Value Value::Integer(std::int64_t i) {
  Value v;
  v.kind = Kind::Integer;
  v.integer = i;
  v.shown = v.plain = std::to_string(i);
  return v;
}

Table TableFromCursor(TADOQuery& cursor) {
  Table t;
  for (int i = 0; i < cursor.FieldCount(); ++i) t.columns.push_back(cursor.Fields(i).FieldName());
  // This is a copy of the workstation settings with only the decimal separator changed, so the
  // settings themselves stay as they were.
  vesk::rtl::TFormatSettings point = vesk::rtl::FormatSettings();
  point.DecimalSeparator = '.';
  for (cursor.First(); !cursor.Eof(); cursor.Next()) {
    std::vector<Value> row;
    for (int i = 0; i < cursor.FieldCount(); ++i) row.push_back(CellValue(cursor.Fields(i), point));
    t.rows.push_back(std::move(row));
  }
  return t;
}

void PrintTable(const Table& table, Format format) {
  if (format == Format::Json) {
    // A join may name two columns alike; the later ones get "_2", "_3", ...
    // so that no value is lost under an earlier key.
    std::vector<std::string> keys;
    for (const auto& c : table.columns) {
      std::string key = c;
      // Columns id, name, id, id give the keys id, name, id_2, id_3. A suffix that a column
      // already uses is skipped: columns a_2, a, a give a_2, a, a_3.
      for (int n = 2; std::find(keys.begin(), keys.end(), key) != keys.end(); ++n) key = c + "_" + std::to_string(n);
      keys.push_back(key);
    }
    auto rows = nlohmann::ordered_json::array();
    for (const auto& r : table.rows) {
      nlohmann::ordered_json obj = nlohmann::ordered_json::object();
      for (std::size_t i = 0; i < r.size(); ++i) obj[keys[i]] = Json(r[i]);
      rows.push_back(std::move(obj));
    }
    // The output is indented by 2, and invalid UTF-8 bytes are replaced with U+FFFD instead of
    // making dump throw.
    std::printf("%s\n", rows.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return;
  }
  if (format == Format::Csv) {
    PrintCsvRow(table.columns);
    for (const auto& r : table.rows) {
      std::vector<std::string> cells;
      for (const Value& v : r) cells.push_back(v.plain);
      PrintCsvRow(cells);
    }
    return;
  }
  // Each column is as wide as the longest of its header and its `shown` cells.
  std::vector<std::size_t> widths;
  for (const auto& c : table.columns) widths.push_back(vesk::rtl::Length(c));
  for (const auto& r : table.rows)
    for (std::size_t i = 0; i < r.size(); ++i) widths[i] = std::max(widths[i], vesk::rtl::Length(r[i].shown));
  auto printRow = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line += "  ";
      line += Pad(cells[i], widths[i]);
    }
    // TrimRight drops the padding after the last column.
    std::printf("%s\n", vesk::rtl::TrimRight(line).c_str());
  };
  printRow(table.columns);
  std::vector<std::string> rule;
  for (auto w : widths) rule.push_back(std::string(w, '-'));
  printRow(rule);
  for (const auto& r : table.rows) {
    std::vector<std::string> cells;
    for (const Value& v : r) cells.push_back(v.shown);
    printRow(cells);
  }
  // The count line uses "row" only for exactly one row.
  std::printf("(%zu %s)\n", table.rows.size(), table.rows.size() == 1 ? "row" : "rows");
}

// JSON is a single compact line (indent -1), and CSV prints a header row holding the name followed
// by a row holding the value.
void PrintValue(const std::string& name, const Value& value, Format format) {
  if (format == Format::Json) {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    obj[name] = Json(value);
    std::printf("%s\n", obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else if (format == Format::Csv) {
    PrintCsvRow({name});
    PrintCsvRow({value.plain});
  } else {
    std::printf("%s\n", value.shown.c_str());
  }
}

}  // namespace vesk::cli
