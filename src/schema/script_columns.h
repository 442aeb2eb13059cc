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
// nullopt for a type it cannot write.
std::optional<std::string> CreateColumnType(const TFieldDef& def, int dialect);

}  // namespace vesk::schema
