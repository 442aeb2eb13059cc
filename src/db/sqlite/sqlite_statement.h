#pragma once

#include <sqlite3.h>

#include <memory>

#include "db/driver.h"
#include "db/sqlite/sqlite_statement_cache.h"

namespace vesk::db {

// A leased SQLite statement; it goes back to the connection's cache (or is
// finalized) when this object is destroyed.
class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3* db, std::shared_ptr<SqliteStatementCache> cache,
                  SqliteStatementCache::Lease lease)
      : db_(db), cache_(std::move(cache)), lease_(lease) {}
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement() override { cache_->Release(lease_); }

  int ParameterCount() override;
  void Bind(int index, const Variant& value) override;
  std::vector<ColumnInfo> Columns() override;
  std::size_t ColumnCount() override { return static_cast<std::size_t>(sqlite3_column_count(lease_.stmt)); }
  void FetchAll(ResultSet& out) override;
  int Execute() override;

 private:
  // The result columns: described once for a cached statement and again
  // only after the statement was re-prepared.
  const std::vector<ColumnInfo>& Described();
  std::vector<ColumnInfo> DescribeColumns();

  // Steps once; true for a row, false at the end; DbError on failure (the
  // statement is reset then).
  bool Step();

  sqlite3* db_;
  std::shared_ptr<SqliteStatementCache> cache_;
  SqliteStatementCache::Lease lease_;
  std::vector<ColumnInfo> uncached_columns_;
};

}  // namespace vesk::db
