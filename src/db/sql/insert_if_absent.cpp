#include "db/sql/insert_if_absent.h"

#include "db/connection_kinds.h"

namespace vesk::db {

std::string InsertIfAbsentSql(int dialect, std::string_view table, std::string_view columns, std::string_view values,
                              std::string_view condition) {
  const std::string t(table);
  std::string sql = "insert into " + t + " (" + std::string(columns) + ") select " + std::string(values);
  if (dialect == kDialectOracle) sql += " from dual";
  sql += " where not exists (select * from " + t;
  if (dialect == kDialectMsSql) sql += " with (updlock,holdlock)";
  sql += " where " + std::string(condition) + ")";
  return sql;
}

}  // namespace vesk::db
