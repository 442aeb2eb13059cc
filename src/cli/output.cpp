#include "cli/output.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "db/cursor/query.h"
#include "rtl/ansi_string.h"

namespace vesk::cli {

namespace {

std::string CsvCell(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void PrintCsvRow(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvCell(cells[i]);
  }
  std::printf("%s\n", line.c_str());
}

std::string Pad(const std::string& s, std::size_t width) {
  const std::size_t len = vesk::rtl::Length(s);
  return len >= width ? s : s + std::string(width - len, ' ');
}

}  // namespace

Table TableFromCursor(TADOQuery& cursor) {
  Table t;
  for (int i = 0; i < cursor.FieldCount(); ++i) t.columns.push_back(cursor.Fields(i).FieldName());
  for (cursor.First(); !cursor.Eof(); cursor.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < cursor.FieldCount(); ++i) {
      TField& f = cursor.Fields(i);
      row.push_back(f.IsNull() ? std::string() : f.AsString());
    }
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
      for (int n = 2; std::find(keys.begin(), keys.end(), key) != keys.end(); ++n) key = c + "_" + std::to_string(n);
      keys.push_back(key);
    }
    auto rows = nlohmann::json::array();
    for (const auto& r : table.rows) {
      nlohmann::json obj = nlohmann::json::object();
      for (std::size_t i = 0; i < r.size(); ++i) obj[keys[i]] = r[i];
      rows.push_back(obj);
    }
    std::printf("%s\n", rows.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return;
  }
  if (format == Format::Csv) {
    PrintCsvRow(table.columns);
    for (const auto& r : table.rows) PrintCsvRow(r);
    return;
  }
  std::vector<std::size_t> widths;
  for (const auto& c : table.columns) widths.push_back(vesk::rtl::Length(c));
  for (const auto& r : table.rows)
    for (std::size_t i = 0; i < r.size(); ++i) widths[i] = std::max(widths[i], vesk::rtl::Length(r[i]));
  auto printRow = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line += "  ";
      line += Pad(cells[i], widths[i]);
    }
    std::printf("%s\n", vesk::rtl::TrimRight(line).c_str());
  };
  printRow(table.columns);
  std::vector<std::string> rule;
  for (auto w : widths) rule.push_back(std::string(w, '-'));
  printRow(rule);
  for (const auto& r : table.rows) printRow(r);
  std::printf("(%zu %s)\n", table.rows.size(), table.rows.size() == 1 ? "row" : "rows");
}

void PrintValue(const std::string& name, const std::string& value, Format format) {
  if (format == Format::Json) {
    nlohmann::json obj = {{name, value}};
    std::printf("%s\n", obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else if (format == Format::Csv) {
    PrintCsvRow({name});
    PrintCsvRow({value});
  } else {
    std::printf("%s\n", value.c_str());
  }
}

}  // namespace vesk::cli
