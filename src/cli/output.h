#pragma once

// Printing results: an aligned table for people, in the workstation's format
// settings; CSV and JSON for scripts, in a fixed form: numbers with a decimal
// point, dates in ISO 8601, and in JSON numbers, booleans and null typed and
// keys in column order.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/session.h"

class TADOQuery;

namespace vesk::cli {

struct Value {
  enum class Kind { Null, Integer, Float, Boolean, Text };
  Kind kind = Kind::Text;
  std::string shown;  // for people: as the workstation writes it ("" for null)
  std::string plain;  // for scripts: "1.5", "2024-03-01T10:00:00", "true", the text ("" for null)
  std::int64_t integer = 0;
  double number = 0;
  bool boolean = false;

  static Value Text(std::string text);
  static Value Integer(std::int64_t v);
};

struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

// Every row of the cursor, typed by its fields.
Table TableFromCursor(TADOQuery& cursor);

void PrintTable(const Table& table, Format format);

// One value: as it is for text, {"<name>": value} for JSON, one cell for CSV.
void PrintValue(const std::string& name, const Value& value, Format format);
inline void PrintValue(const std::string& name, const std::string& text, Format format) {
  PrintValue(name, Value::Text(text), format);
}

}  // namespace vesk::cli
