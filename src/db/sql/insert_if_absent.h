#pragma once

#include <string>
#include <string_view>

namespace vesk::db {

// SqlDialect::InsertIfAbsent of the dialect code `dialect` (connection_kinds.h).
// Affects 1 row when it inserted, 0 when the row was there.
std::string InsertIfAbsentSql(int dialect, std::string_view table, std::string_view columns, std::string_view values,
                              std::string_view condition);

}  // namespace vesk::db
