/*
 * Supports JetSchema with ASCII case-blind name matching and column lookup by name. It also
 * computes the signature that a cached translation compares, maps a declared type to a Jet value
 * type, and reads or writes the marker that keeps a COUNTER's step in a table's definition text.
 * Sign reads columns and counterStep, so call it after both are filled.
 */
#include "db/sql/jet_schema.h"

#include "db/cursor/field_type.h"
#include "rtl/ansi_string.h"

namespace vesk::db::jet {

// Only A to Z fold, so bytes outside ASCII must match exactly.
bool SameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const SchemaColumn* SchemaTable::Find(std::string_view name) const {
  for (const SchemaColumn& c : columns)
    if (SameAsciiName(c.name, name)) return &c;
  return nullptr;
}

// Any change to a column's name (other than letter case), type, textOnly flag or order, or to
// counterStep, changes the hash.
void SchemaTable::Sign() {
  // FNV-1a over the lower-case names and the types; never 0, which stands
  // for "no such table".
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const SchemaColumn& c : columns) {
    for (char ch : c.name) mix(static_cast<unsigned char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch));
    // The 0 byte ends each name, so columns "ab","c" and "a","bc" hash differently.
    mix(0);
    mix(static_cast<unsigned char>(c.type));
    mix(c.textOnly ? 1 : 0);
  }
  // The step's eight bytes go in, lowest first, so a table whose step changes gets a new
  // signature.
  for (int shift = 0; shift < 64; shift += 8) mix(static_cast<unsigned char>(counterStep >> shift));
  // Setting the low bit keeps the result nonzero, so a real table never matches a recorded "no
  // such table".
  signature = h | 1;
}

ValueType TypeOfDeclared(std::string_view declared) {
  // A declared type starting with "guid" (any case) is Unknown before FieldTypeFromDeclared sees
  // it.
  if (declared.size() >= 4 && SameAsciiName(declared.substr(0, 4), "guid")) return ValueType::Unknown;
  const TFieldType t = FieldTypeFromDeclared(declared).type;
  if (t == TFieldType::ftUnknown) return ValueType::Unknown;
  if (t == TFieldType::ftBoolean) return ValueType::YesNo;
  if (t == TFieldType::ftCurrency) return ValueType::Currency;
  if (IsDateTimeType(t)) return ValueType::Date;
  if (IsStringType(t) || t == TFieldType::ftMemo || t == TFieldType::ftFmtMemo) return ValueType::Text;
  if (IsBlobType(t)) return ValueType::Binary;
  return ValueType::Number;
}

std::string CounterMarker(std::int64_t seed, std::int64_t step) {
  return "/*COUNTER(" + std::to_string(seed) + ", " + std::to_string(step) + ")*/";
}

std::int64_t CounterStepOf(std::string_view definition) {
  const std::size_t at = definition.find("/*COUNTER(");
  if (at == std::string_view::npos) return 1;
  const std::size_t comma = definition.find(", ", at);
  const std::size_t end = definition.find(")*/", at);
  if (comma == std::string_view::npos || end == std::string_view::npos || comma > end) return 1;
  const auto step = rtl::TryStrToInt64(definition.substr(comma + 2, end - comma - 2));
  return step && *step > 0 ? *step : 1;
}

}  // namespace vesk::db::jet
