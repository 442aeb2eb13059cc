#pragma once

// The ODBC driver (unixODBC): SQL Server, Oracle and whatever a site names in
// an ODBC connection string. Statements are prepared and run through the W
// entry points (texts are UTF-16 on the wire, UTF-8 here) and kept prepared
// for the next user of the same text (odbc_statement_cache.h); results are
// read whole, column by column with SQLGetData, long values in pieces.
//
// Engine differences that cannot be asked for (odbc_dbms.h):
// - SQL Server: lock waits end after VESK_ODBC_LOCK_TIMEOUT_MS (default 10 s).
// - SQLite (Debian's SQLite ODBC driver, which the tests use): the busy
//   timeout VESK_SQLITE_BUSY_MS as for the embedded driver (unless the string
//   sets the driver's own Timeout); texts through the narrow entry points as
//   UTF-8 (the driver has no wide ones); one statement per text; a
//   transaction takes the write lock when it begins; the rowid and
//   last_insert_rowid() let cursors edit rows, and dates keep the form they
//   are stored in (OLE dates as numbers, texts as texts).
// - PostgreSQL (Debian's odbc-postgresql): lock waits end after
//   VESK_ODBC_LOCK_TIMEOUT_MS as on SQL Server; statements are Jet SQL,
//   translated with the declared types of the tables they name (the
//   PostgreSQL dialect's printer), their numbered parameters bound to '?'
//   markers; the library's PostgreSQL-only statements come through
//   PrepareNative as written. Connecting installs the Jet functions the
//   translation calls when the database lacks them or has an older version.
//   Rows are edited by their values.
// Test switch: the attribute VeskNoRowId in the connection string hides the
// SQLite rowid, so tests run cursor edits through the path that SQL Server
// and Oracle take (rows located by their values).
// Connecting gives up after VESK_ODBC_LOGIN_TIMEOUT_S seconds (default 15).

#include <memory>
#include <string>
#include <vector>

#include "db/driver.h"
#include "db/odbc/odbc_postgres_schema.h"
#include "db/sql/jet_sql.h"
#include "db/odbc/odbc_dbms.h"
#include "db/odbc/odbc_handle.h"
#include "db/odbc/odbc_statement_cache.h"

namespace vesk::db {

class OdbcDriver final : public Driver {
 public:
  // Connects with the ODBC connection string `odbc`. DbError(Connection) with
  // the driver's diagnostics; the message shows the string with its password
  // masked.
  explicit OdbcDriver(const std::string& odbc);
  ~OdbcDriver() override;

  std::string Name() const override { return "ODBC"; }
  bool Supports(DriverFeature feature) const override;
  std::unique_ptr<Statement> Prepare(std::string_view sql) override;
  std::unique_ptr<Statement> PrepareNative(std::string_view sql) override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::vector<std::string> TableNames(bool includeSystem) override;
  std::vector<IndexColumnInfo> IndexColumns(std::string_view table) override;
  std::string QuoteIdentifier(std::string_view name) const override;
  std::string RowIdColumn() const override;
  std::int64_t LastInsertId() override;

  OdbcDbms dbms() const { return dbms_; }
  // The column names of `table` in order (SQLColumns), for base-column checks.
  std::vector<std::string> TableColumns(const std::string& table);
  const OdbcHandle& connection() const { return dbc_; }
  // Takes back a statement whose user is done with it, for the next user of
  // its text.
  void KeepStatement(PreparedOdbcStatement statement) { cache_.Keep(std::move(statement)); }

 private:
  // Connects dbc_ (a fresh handle) with `odbc`.
  void Connect(const std::string& odbc);
  OdbcHandle NewStatement();
  // Prepares `text` as the engine reads it.
  std::unique_ptr<Statement> PrepareText(std::string text);
  void SetAutoCommit(bool on);
  // The value of an information type as text ("" when the driver has none).
  std::string InfoText(SQLUSMALLINT type);
  // The schema to search the catalog in: Oracle lists every user's tables
  // otherwise; "" (any) elsewhere.
  std::string CatalogSchema();

  OdbcHandle env_;
  OdbcHandle dbc_;
  bool connected_ = false;
  bool transactions_ = false;
  bool in_transaction_ = false;
  OdbcDbms dbms_ = OdbcDbms::Other;
  bool row_id_ = false;  // the rowid and last_insert_rowid() are offered
  std::string quote_;
  OdbcStatementCache cache_{32};
  // The printer of Jet statements (None: statements pass as written) and the
  // column types it reads.
  JetTarget jet_ = JetTarget::None;
  std::unique_ptr<OdbcPostgresSchema> schema_;
};

}  // namespace vesk::db
