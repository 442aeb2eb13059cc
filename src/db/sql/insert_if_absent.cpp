#include "db/sql/insert_if_absent.h"

#include "db/sql/sql_dialect.h"

namespace vesk::db {

std::string InsertIfAbsentSql(int dialect, std::string_view table, std::string_view columns, std::string_view values,
                              std::string_view condition) {
  return DialectFor(dialect).InsertIfAbsent(table, columns, values, condition);
}

}  // namespace vesk::db
