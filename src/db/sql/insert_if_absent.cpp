#include "db/sql/insert_if_absent.h"

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "db/sql/sql_dialect.h"

namespace vesk::db {

std::string InsertIfAbsentSql(int dialect, std::string_view table, std::string_view columns, std::string_view values,
                              std::string_view condition) {
  return DialectFor(dialect).InsertIfAbsent(table, columns, values, condition);
}

int ExecuteInsertIfAbsent(vesk_api& api, std::string_view table, std::string_view columns,
                          std::string_view placeholders, std::string_view condition,
                          const std::vector<Variant>& values) {
  const SqlDialect& dialect = DialectFor(api.DbDialect());
  if (const std::string lock = dialect.InsertIfAbsentLock(table); !lock.empty()) ExecuteBound(api, lock, {}, SqlForm::Native);
  return ExecuteBound(api, dialect.InsertIfAbsent(table, columns, placeholders, condition), values);
}

int ExecuteInsertIfAbsent(vesk_api& api, int& err, std::string_view table, std::string_view columns,
                          std::string_view placeholders, std::string_view condition,
                          const std::vector<Variant>& values) {
  const SqlDialect& dialect = DialectFor(api.DbDialect());
  if (const std::string lock = dialect.InsertIfAbsentLock(table); !lock.empty()) {
    ExecuteBound(api, err, lock, {}, SqlForm::Native);
    if (err != api::kOk) return -1;
  }
  return ExecuteBound(api, err, dialect.InsertIfAbsent(table, columns, placeholders, condition), values);
}

}  // namespace vesk::db
