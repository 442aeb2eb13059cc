#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtl/variant.h"

class vesk_api;

namespace vesk::db {

// SqlDialect::InsertIfAbsent of the dialect code `dialect` (connection_kinds.h).
// Affects 1 row when it inserted, 0 when the row was there.
std::string InsertIfAbsentSql(int dialect, std::string_view table, std::string_view columns, std::string_view values,
                              std::string_view condition);

// Runs the insert-if-absent of `api`'s dialect with `values` bound, after the
// dialect's lock where it needs one (SqlDialect::InsertIfAbsentLock), inside
// the caller's write transaction. Rows inserted; throws as ExecuteBound does.
int ExecuteInsertIfAbsent(vesk_api& api, std::string_view table, std::string_view columns,
                          std::string_view placeholders, std::string_view condition,
                          const std::vector<Variant>& values);
// The same reporting as dbExecuteQuery: on failure the error code 255, the
// text with the statement in the log, and -1.
int ExecuteInsertIfAbsent(vesk_api& api, int& err, std::string_view table, std::string_view columns,
                          std::string_view placeholders, std::string_view condition,
                          const std::vector<Variant>& values);

}  // namespace vesk::db
