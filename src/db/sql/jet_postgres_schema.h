#pragma once

// The Jet types of PostgreSQL columns, for a connection's JetSchema: the
// types the PostgreSQL printer declares read back as the Jet types they came
// from (vesk_jet.yesno a Yes/No, numeric(19,4) a Currency, timestamp a Date).

#include <string_view>

#include "db/sql/jet_tree.h"

namespace vesk::db::jet {

// The columns of one table: name, format_type() and whether it is an identity
// (a COUNTER) of each, in order; $1 is the table's name as
// PostgresPrinter::AppendName folds it (lower case, unquoted).
inline constexpr std::string_view kPostgresColumnsSql =
    "SELECT a.attname, format_type(a.atttypid, a.atttypmod), (a.attidentity <> '')::integer FROM pg_attribute a "
    "WHERE a.attrelid = to_regclass(quote_ident($1)) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

// The Jet type of a column whose type format_type() writes as `formatted`.
ValueType TypeOfPostgresColumn(std::string_view formatted);

}  // namespace vesk::db::jet
