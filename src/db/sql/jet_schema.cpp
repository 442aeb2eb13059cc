#include "db/sql/jet_schema.h"

#include "db/cursor/field_type.h"

namespace vesk::db::jet {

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
    mix(0);
    mix(static_cast<unsigned char>(c.type));
    mix(c.textOnly ? 1 : 0);
  }
  signature = h | 1;
}

ValueType TypeOfDeclared(std::string_view declared) {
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

}  // namespace vesk::db::jet
