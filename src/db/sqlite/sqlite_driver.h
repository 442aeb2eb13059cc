#pragma once

// The SQLite driver: the embedded default behind the Jet/ACE providers. WAL
// journal and a busy timeout (VESK_SQLITE_BUSY_MS, default 10 s) let several
// processes share one file; the Jet functions the library's statements use are
// registered on every connection; prepared statements are cached per
// connection.

#include <sqlite3.h>

#include <memory>
#include <string>

#include "db/db_error.h"
#include "db/driver.h"
#include "db/sqlite/sqlite_index_schema.h"
#include "db/sqlite/sqlite_statement_cache.h"

namespace vesk::db {

class SqliteStatementCache;
class SqliteJetSchema;
class SqliteCrosstabValues;

struct SqliteOptions {
  std::string path;       // the database file
  bool readOnly = false;  // open without write access (and never create)
  int busyTimeoutMs = 10000;
  std::size_t statementCacheSize = 32;
};

// The busy timeout from VESK_SQLITE_BUSY_MS, 10000 when unset or not a number.
int SqliteBusyTimeoutFromEnvironment();

class SqliteDriver final : public Driver {
 public:
  // Opens (creating when missing) the database; DbError(Connection) with a
  // message naming the file otherwise.
  explicit SqliteDriver(const SqliteOptions& options);
  ~SqliteDriver() override;

  std::string Name() const override { return "SQLite"; }
  bool Supports(DriverFeature feature) const override;
  std::unique_ptr<Statement> Prepare(std::string_view sql) override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::vector<std::string> TableNames(bool includeSystem) override;
  std::string QuoteIdentifier(std::string_view name) const override;
  std::string RowIdColumn() const override { return "rowid"; }
  std::vector<IndexColumnInfo> IndexColumns(std::string_view table) override {
    return SqliteIndexColumns(*this, table);
  }
  std::int64_t LastInsertId() override;

  sqlite3* handle() const { return db_; }

 private:
  void ExecTransaction(const char* sql, const char* what);
  // Prepares `text` (one statement) and keeps it in the cache under `key`.
  SqliteStatementCache::Lease PrepareText(std::string_view key, const std::string& text);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::shared_ptr<SqliteStatementCache> cache_;
  std::unique_ptr<SqliteJetSchema> schema_;  // the declared types the translation reads
  std::unique_ptr<SqliteCrosstabValues> crosstabs_;
};

// DbError from the connection's last failure: `message` is ours, the engine's
// text and extended code come from `db`.
DbError SqliteError(sqlite3* db, ErrorCategory category, std::string message);

}  // namespace vesk::db
