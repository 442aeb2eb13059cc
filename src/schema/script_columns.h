#pragma once

// How the script generators treat a column, by the data type of its field
// definition.

#include <optional>
#include <string>

#include "db/cursor/field_type.h"

namespace vesk::schema {

// The value classes of the insert script and the update template: texts (memo
// included), the integer kinds, booleans, the float kinds, the date kinds, and
// the rest, which the generators refuse.
enum class ScriptKind { Text, Integer, Boolean, Float, Date, Other };
ScriptKind ScriptKindOf(TFieldType type);

// The SQL type the creation script writes for the column on `dialect`;
// nullopt for a type it cannot write. An auto-increment column (COUNTER) is
// `int identity(1,1)` on MS SQL, `counter` on Access, and on Oracle, which
// has no such column, a `number(10)` the rows draw from a sequence
// (CounterSequenceStatement).
std::optional<std::string> CreateColumnType(const TFieldDef& def, int dialect);

// Oracle's sequence for the auto-increment `column` of `table`: the statement
// that creates it, "" on the other dialects.
std::string CounterSequenceStatement(const std::string& table, const std::string& column, int dialect);

}  // namespace vesk::schema
