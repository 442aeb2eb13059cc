#pragma once

// A Jet statement that SQLite runs as several (jet_plan.h): its steps run
// when the statement is executed, never when it is only prepared (a tool
// asks whether rows come back by preparing), in one write transaction, or a
// savepoint inside the caller's.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "db/driver.h"
#include "db/sql/jet_plan.h"

namespace vesk::db {

class SqlitePlanStatement final : public Statement {
 public:
  // `sql`: the statement the plan runs first, "" for none.
  SqlitePlanStatement(sqlite3* db, std::shared_ptr<const jet::Plan> plan, std::string sql)
      : db_(db), plan_(std::move(plan)), sql_(std::move(sql)) {}

  int ParameterCount() override { return 0; }
  void Bind(int index, const Variant& value) override;
  std::vector<ColumnInfo> Columns() override { return {}; }
  void FetchAll(ResultSet& out) override;
  int Execute() override;

 private:
  sqlite3* db_;
  std::shared_ptr<const jet::Plan> plan_;
  std::string sql_;
};

// The query of a crosstab for the pivot's values as the database holds them
// now. The values are read again only after the file changed (any
// connection's commit, or this connection's own writes), so an unchanged
// table costs one text lookup.
class SqliteCrosstabValues {
 public:
  std::string Query(sqlite3* db, const jet::Crosstab& crosstab);

 private:
  struct Entry {
    unsigned dataVersion = 0;
    sqlite3_int64 changes = 0;
    std::string query;
  };
  std::unordered_map<std::string, Entry> entries_;  // by the values' query
};

// Makes the table anew with one column changed or added (see
// jet::TableRebuild); DbError naming the row whose value does not fit, the
// table left as it was.
void RebuildSqliteTable(sqlite3* db, const jet::TableRebuild& rebuild);

}  // namespace vesk::db
