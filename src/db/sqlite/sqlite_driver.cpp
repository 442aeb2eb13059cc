#include "db/sqlite/sqlite_driver.h"

#include <algorithm>
#include <cstdlib>

#include "db/sql/jet_sql.h"
#include "db/sql/sql_text.h"
#include "db/sqlite/sqlite_database_file.h"
#include "db/sqlite/sqlite_jet_schema.h"
#include "db/sqlite/sqlite_jet_functions.h"
#include "db/sqlite/sqlite_jet_plan.h"
#include "db/sqlite/sqlite_statement.h"
#include "db/sqlite/sqlite_statement_cache.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

bool IsBlankOrSemicolons(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
}

}  // namespace

DbError SqliteError(sqlite3* db, ErrorCategory category, std::string message) {
  return DbError(category, std::move(message), db ? sqlite3_errmsg(db) : "out of memory",
                 db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
}

int SqliteBusyTimeoutFromEnvironment() {
  const char* env = std::getenv("VESK_SQLITE_BUSY_MS");
  if (!env) return 10000;
  const int ms = rtl::StrToIntDef(env, -1);
  return ms >= 0 ? ms : 10000;
}

SqliteDriver::SqliteDriver(const SqliteOptions& options) : path_(options.path) {
  CheckDatabaseFile(path_, !options.readOnly);
  // One connection is used by one thread at a time, so SQLite's own
  // per-connection mutex is not needed.
  const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    DbError error = SqliteError(db_, ErrorCategory::Connection, "Cannot open the database '" + path_ + "'");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw error;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, options.busyTimeoutMs);

  // Reading the journal mode reads the header, so a file that is not a
  // database fails here rather than at the first statement. WAL lets readers
  // and a writer of other processes work at once; where it cannot be had (a
  // read-only file) the default journal stays.
  char* errmsg = nullptr;
  const int wal = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &errmsg);
  sqlite3_free(errmsg);
  const int primary = sqlite3_extended_errcode(db_) & 0xff;
  if (wal != SQLITE_OK && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_BUSY)) {
    DbError error = SqliteError(db_, ErrorCategory::Connection,
                                primary == SQLITE_BUSY ? "The database '" + path_ + "' stayed locked"
                                                       : "'" + path_ + "' is not a usable SQLite database");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw error;
  }
  RegisterJetFunctions(db_);
  cache_ = std::make_shared<SqliteStatementCache>(options.statementCacheSize);
  schema_ = std::make_unique<SqliteJetSchema>(db_);
  crosstabs_ = std::make_unique<SqliteCrosstabValues>();
}

SqliteDriver::~SqliteDriver() {
  cache_->Close();
  schema_.reset();
  // Statements still leased keep the handle alive until they are finalized.
  sqlite3_close_v2(db_);
}

bool SqliteDriver::Supports(DriverFeature feature) const {
  switch (feature) {
    case DriverFeature::Transactions:
    case DriverFeature::BaseTableMetadata:
    case DriverFeature::Blobs:
    case DriverFeature::RowId:
    case DriverFeature::LastInsertId:
    case DriverFeature::PositionalParameters:
    case DriverFeature::ImmediateTransactions:
      return true;
  }
  return false;
}

std::unique_ptr<Statement> SqliteDriver::Prepare(std::string_view sql) {
  // Statements were translated with the declared types of the columns they
  // name: a change of definitions makes them be translated again.
  if (schema_->Changed()) cache_->Forget();
  SqliteStatementCache::Lease lease = cache_->Find(sql);
  if (!lease.stmt) {
    // Every statement is read as Jet SQL (a text that happens to be valid
    // SQLite too still gets Jet's meaning); the translation is cached.
    const std::shared_ptr<const JetTranslation> translated = TranslateJet(sql, JetTarget::Sqlite, *schema_);
    if (translated->definition) schema_->DefinitionRan();
    if (translated->plan && translated->plan->kind == jet::Plan::Kind::Crosstab) {
      // The query made for the pivot's values, cached under its own text.
      const std::string text = crosstabs_->Query(db_, translated->plan->crosstab);
      lease = cache_->Find(text);
      if (!lease.stmt) lease = PrepareText(text, text);
      return std::make_unique<SqliteStatement>(db_, cache_, lease);
    }
    // A statement SQLite runs as several, run when executed; never cached
    // (the translation is).
    if (translated->plan) return std::make_unique<SqlitePlanStatement>(db_, translated->plan, translated->sql);
    lease = PrepareText(sql, translated->sql);
  }
  return std::make_unique<SqliteStatement>(db_, cache_, lease);
}

SqliteStatementCache::Lease SqliteDriver::PrepareText(std::string_view key, const std::string& text) {
  const char* tail = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         &tail) != SQLITE_OK)
    throw SqliteError(db_, ErrorCategory::Statement, {});
  if (!stmt) throw DbError(ErrorCategory::Statement, "The statement is empty");
  // Why: a second statement after the first would silently not run (or, in
  // text assembled from outside values, run what it should not).
  const std::string_view rest(tail, static_cast<std::size_t>(text.data() + text.size() - tail));
  if (!IsBlankOrSemicolons(rest)) {
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db_, rest.data(), static_cast<int>(rest.size()), &next, nullptr);
    sqlite3_finalize(next);
    if (rc != SQLITE_OK || next) {
      sqlite3_finalize(stmt);
      throw DbError(ErrorCategory::Statement,
                    "Only one statement can run at a time; text follows the first: " +
                        std::string(rtl::Trim(rest).substr(0, 60)));
    }
  }
  return cache_->Adopt(key, stmt);
}

void SqliteDriver::ExecTransaction(const char* sql, const char* what) {
  char* errmsg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &errmsg) != SQLITE_OK) {
    sqlite3_free(errmsg);
    throw SqliteError(db_, ErrorCategory::Transaction, what);
  }
}

// IMMEDIATE takes the write lock at the start (waiting up to the busy
// timeout), so a transaction never fails halfway for want of it.
void SqliteDriver::BeginTransaction() { ExecTransaction("BEGIN IMMEDIATE", "Cannot begin a transaction"); }
void SqliteDriver::Commit() { ExecTransaction("COMMIT", "Cannot commit the transaction"); }
void SqliteDriver::Rollback() {
  if (sqlite3_get_autocommit(db_)) return;  // SQLite already rolled it back after an error
  ExecTransaction("ROLLBACK", "Cannot roll back the transaction");
}

std::vector<std::string> SqliteDriver::TableNames(bool includeSystem) {
  auto stmt = Prepare("SELECT name FROM sqlite_master WHERE type IN ('table','view')");
  ResultSet rs;
  stmt->FetchAll(rs);
  std::vector<std::string> names;
  for (std::size_t row = 0; row < rs.RowCount(); ++row) {
    std::string name = rs.Value(row, 0).AsString();
    if (!includeSystem && rtl::SameText(std::string_view(name).substr(0, 7), "sqlite_")) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return rtl::CompareText(a, b) < 0; });
  return names;
}

std::string SqliteDriver::QuoteIdentifier(std::string_view name) const { return BacktickQuoted(name); }

std::int64_t SqliteDriver::LastInsertId() { return sqlite3_last_insert_rowid(db_); }

}  // namespace vesk::db
