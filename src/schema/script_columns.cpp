#include "schema/script_columns.h"

#include <algorithm>

#include "db/sql/sql_dialect.h"

namespace vesk::schema {

ScriptKind ScriptKindOf(TFieldType type) {
  if (db::IsStringType(type) || type == TFieldType::ftMemo) return ScriptKind::Text;
  if (type == TFieldType::ftBoolean) return ScriptKind::Boolean;
  // An auto-increment column's values are integers too: rows copied by the
  // insert script keep their ids.
  if (db::IsIntegerType(type)) return ScriptKind::Integer;
  if (db::IsFloatType(type)) return ScriptKind::Float;
  if (db::IsDateTimeType(type)) return ScriptKind::Date;
  return ScriptKind::Other;
}

std::optional<std::string> CreateColumnType(const TFieldDef& def, int dialect) {
  switch (def.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
      return "varchar(" + std::to_string(std::min(def.Size(), 255)) + ")";
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
      return "integer";
    case TFieldType::ftAutoInc:
      return std::string(db::DialectFor(dialect).CounterType());
    case TFieldType::ftBoolean:
      return "bit";
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      return "float";
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      return "datetime";
    case TFieldType::ftMemo:
      return std::string(db::DialectFor(dialect).MemoType());
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftTypedBinary:
      return std::string(db::DialectFor(dialect).BlobType());
    default:
      return std::nullopt;
  }
}

std::string CounterSequenceStatement(const std::string& table, const std::string& column, int dialect) {
  return db::DialectFor(dialect).CounterSequence(table, column);
}

}  // namespace vesk::schema
