#pragma once

#include <string>
#include <string_view>

namespace vesk::db {

// "insert into T (columns) select values where not exists (select * from T
// where condition)" in the form of `dialect` (a Dialect of connection_kinds.h):
// Oracle selects from dual; SQL Server holds an update lock on the range it
// checked until the statement's transaction ends, so two sessions cannot both
// find the row absent. On the embedded database the statement runs inside a
// write transaction that takes the lock at its start. Affects 1 row when it
// inserted, 0 when the row was there. The parts are SQL as given.
std::string InsertIfAbsentSql(int dialect, std::string_view table, std::string_view columns, std::string_view values,
                              std::string_view condition);

}  // namespace vesk::db
