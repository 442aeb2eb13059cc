/*
 * Drives a database through an ODBC driver manager. It connects, learns the engine from
 * SQL_DBMS_NAME and adjusts to it: narrow text and a busy timeout for SQLite, lock timeouts for
 * SQL Server and PostgreSQL, and for PostgreSQL the setup of the Jet functions and Jet translation
 * of statements. Prepare translates Jet SQL when a target is set and otherwise goes to
 * PrepareNative; both end in PrepareText, which reuses prepared handles from a cache keyed by
 * text. Transactions turn autocommit off and back on around SQLEndTran, and in_transaction_ tells
 * the destructor to roll back. The catalog methods run SQLTables, SQLStatistics or SQLColumns and
 * read the rows through ReadCatalog.
 */
#include "db/odbc/odbc_driver.h"

#include <algorithm>

#include "db/odbc/odbc_connection_string.h"
#include "db/odbc/odbc_dbms.h"
#include "db/odbc/odbc_result.h"
#include "db/odbc/odbc_statement.h"
#include "db/odbc/odbc_markers.h"
#include "db/sql/postgres_jet_setup.h"
#include "db/sql/sql_dialect.h"
#include "db/connection_kinds.h"
#include "db/sqlite/sqlite_driver.h"
#include "rtl/ansi_string.h"
#include "rtl/settings.h"

namespace vesk::db {
namespace {

// ODBC takes integer attribute values in the pointer argument itself, so the value is cast through
// intptr_t.
SQLPOINTER IntegerAttribute(std::int64_t v) { return reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(v)); }

// Runs a catalog function's result to its end.
ResultSet ReadCatalog(const OdbcHandle& stmt, OdbcDbms dbms) {
  // The column descriptions come first, because FetchOdbcRows needs them to read every row into
  // rs.
  const std::vector<OdbcColumn> columns = DescribeOdbcResult(stmt, dbms);
  ResultSet rs;
  for (const OdbcColumn& c : columns) rs.columns.push_back(c.info);
  FetchOdbcRows(stmt, columns, rs);
  return rs;
}

std::string TextAt(const ResultSet& rs, std::size_t row, std::size_t column) {
  // A column index past the end gives empty text instead of failing.
  return column < rs.ColumnCount() ? rs.Value(row, column).AsString() : std::string();
}

// The setup of the Jet functions through the driver's own statements and
// transactions (psqlODBC keeps track of the transaction it is in).
class OdbcSession final : public SqlSession {
 public:
  explicit OdbcSession(OdbcDriver& driver) : driver_(driver) {}
  void Execute(std::string_view sql) override { driver_.PrepareNative(sql)->Execute(); }
  std::optional<std::string> QueryText(std::string_view sql) override {
    ResultSet rs;
    driver_.PrepareNative(sql)->FetchAll(rs);
    // No rows, no columns or a null first value all give nullopt; otherwise the result is the
    // first column of the first row.
    if (rs.RowCount() == 0 || rs.ColumnCount() == 0 || rs.Value(0, 0).IsNull()) return std::nullopt;
    return rs.Value(0, 0).AsString();
  }
  void Begin() override { driver_.BeginTransaction(); }
  void Commit() override { driver_.Commit(); }
  void Rollback() override { driver_.Rollback(); }

 private:
  OdbcDriver& driver_;
};

}  // namespace

OdbcDriver::OdbcDriver(const std::string& odbc) : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
  // The ODBC version must be set on the environment before a connection handle is allocated from
  // it, which Connect does next.
  OdbcCheck(SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, IntegerAttribute(SQL_OV_ODBC3), 0), env_,
            ErrorCategory::Connection, "The ODBC driver manager refuses ODBC 3");
  Connect(odbc);
  // The destructor does not run when a constructor throws, so this catch disconnects an open
  // connection itself before rethrowing.
  try {
    dbms_ = DbmsFromName(InfoText(SQL_DBMS_NAME));
    // Row ids are used only with SQLite, and a VeskNoRowId attribute in the connection string
    // turns them off.
    row_id_ = dbms_ == OdbcDbms::Sqlite && !HasOdbcAttribute(odbc, "VeskNoRowId");
    if (dbms_ == OdbcDbms::Sqlite) {
      // Debian's SQLite ODBC driver has no wide entry points. Its own busy
      // wait (100 s unless the string says otherwise) would outlast the
      // embedded driver's timeout, so it gets that one.
      dbc_.set_wide(false);
      if (!HasOdbcAttribute(odbc, "Timeout")) {
        SQLDisconnect(dbc_.get());
        // connected_ is cleared first, so a failing reconnect does not lead the catch to
        // disconnect a second time.
        connected_ = false;
        Connect(odbc + ";Timeout=" + std::to_string(SqliteBusyTimeoutFromEnvironment()));
        // Connect replaces dbc_ with a new handle, so the narrow mode has to be set again on it.
        dbc_.set_wide(false);
      }
    }
    quote_ = InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    // A quote character of blanks (ODBC reports " " when quoting is not supported) is cleared, so
    // QuoteIdentifier leaves names bare.
    if (rtl::Trim(quote_).empty()) quote_.clear();
    SQLUSMALLINT capable = SQL_TC_NONE;
    // If the query fails, transactions_ keeps the value it had.
    if (SQL_SUCCEEDED(SQLGetInfoW(dbc_.get(), SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)))
      transactions_ = capable != SQL_TC_NONE;
    // Lock waits end with an error instead of hanging.
    const std::int64_t lockTimeout = rtl::SettingInt("VESK_ODBC_LOCK_TIMEOUT_MS", 10000);
    // Both engines take this value in milliseconds; the default is 10000.
    if (dbms_ == OdbcDbms::SqlServer) Execute("SET LOCK_TIMEOUT " + std::to_string(lockTimeout), {}, SqlForm::Native);
    if (dbms_ == OdbcDbms::Postgres) {
      Execute("SET lock_timeout = " + std::to_string(lockTimeout), {}, SqlForm::Native);
      // Only PostgreSQL sets jet_ and schema_. Prepare dereferences schema_ only when jet_ is not
      // None, and the Native statements above do not need it.
      OdbcSession session(*this);
      EnsurePostgresJetFunctions(session);
      jet_ = DialectFor(kDialectPostgres).JetSql();
      schema_ = std::make_unique<OdbcPostgresSchema>(*this);
    }
  } catch (...) {
    if (connected_) SQLDisconnect(dbc_.get());
    throw;
  }
}

void OdbcDriver::Connect(const std::string& odbc) {
  // The cached statements belong to the connection handle that is about to be replaced, so they
  // are dropped first.
  cache_.Clear();
  dbc_ = OdbcHandle(SQL_HANDLE_DBC, env_.get());
  // Why: an unreachable server must not hold the caller forever.
  SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                     IntegerAttribute(rtl::SettingInt("VESK_ODBC_LOGIN_TIMEOUT_S", 15)), 0);
  // A plain ASCII string goes the narrow way, which every driver takes as it
  // is; other characters need the wide one.
  SQLRETURN rc;
  // Example: a string containing "é" has a byte of 0x80 or above, so it takes the wide path.
  if (std::all_of(odbc.begin(), odbc.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string text = odbc;
    rc = SQLDriverConnect(dbc_.get(), nullptr, NarrowText(text), static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                          nullptr, SQL_DRIVER_NOPROMPT);
  } else {
    std::u16string text = ToOdbcText(odbc);
    rc = SQLDriverConnectW(dbc_.get(), nullptr, OdbcText(text), static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                           nullptr, SQL_DRIVER_NOPROMPT);
  }
  if (!SQL_SUCCEEDED(rc))
    throw OdbcError(dbc_, ErrorCategory::Connection,
                    "Cannot connect through ODBC (" + MaskedOdbcConnectionString(odbc) + ")");
  connected_ = true;
}

OdbcDriver::~OdbcDriver() {
  cache_.Clear();  // the statements go before their connection
  // An open transaction is rolled back before disconnecting; the results of both calls are
  // ignored.
  if (in_transaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
  if (connected_) SQLDisconnect(dbc_.get());
}

std::string OdbcDriver::InfoText(SQLUSMALLINT type) {
  SQLSMALLINT bytes = 0;
  if (dbc_.wide()) {
    SQLWCHAR text[256] = {};
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc_.get(), type, text, sizeof text, &bytes))) return {};
    // The reported length is in bytes, so it is halved to UTF-16 units and capped below the buffer
    // size, which leaves room for the terminator. A negative length counts as 0; 14 bytes, for
    // example, give 7 characters. A failed call gives "", which DbmsFromName turns into Other.
    return FromOdbcText(text, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / 2,
                                                    std::size(text) - 1));
  }
  SQLCHAR text[512] = {};
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), type, text, sizeof text, &bytes))) return {};
  return FromNarrowText(text, sizeof text - 1);
}

bool OdbcDriver::Supports(DriverFeature feature) const {
  switch (feature) {
    case DriverFeature::Transactions:
      return transactions_;
    case DriverFeature::BaseTableMetadata:
    case DriverFeature::Blobs:
    case DriverFeature::PositionalParameters:
      return true;
    case DriverFeature::RowId:
    case DriverFeature::LastInsertId:
      // Row ids and last insert ids stand or fall together with row_id_.
      return row_id_;
    case DriverFeature::ImmediateTransactions:
      return false;
  }
  return false;
}

OdbcHandle OdbcDriver::NewStatement() {
  OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
  // Statements take the connection's narrow or wide mode, so SQLite statements stay narrow.
  stmt.set_wide(dbc_.wide());
  return stmt;
}

std::unique_ptr<Statement> OdbcDriver::Prepare(std::string_view sql) {
  if (jet_ == JetTarget::None) return PrepareNative(sql);
  const std::shared_ptr<const JetTranslation> translated = TranslateJet(sql, jet_, *schema_);
  // A statement that changes definitions makes the schema forget what it read.
  if (translated->definition) schema_->Forget();
  // The PostgreSQL printer refuses what would need a plan.
  if (translated->plan) throw DbError(ErrorCategory::Statement, "The statement needs more than one statement here");
  OdbcMarkers markers = ToOdbcMarkers(translated->sql);
  std::unique_ptr<Statement> stmt = WithJetColumnTypes(PrepareText(std::move(markers.sql)), *schema_);
  if (markers.InOrder()) return stmt;
  // When the markers are not in order, the statement is wrapped so that it receives its parameters
  // by the numbers in markers.numbers.
  return NumberedParameters(std::move(stmt), std::move(markers.numbers));
}

std::unique_ptr<Statement> OdbcDriver::PrepareNative(std::string_view sql) {
  // SQLite text is cut to a single statement before it is prepared.
  return PrepareText(dbms_ == OdbcDbms::Sqlite ? SingleSqliteStatement(sql) : std::string(sql));
}

std::unique_ptr<Statement> OdbcDriver::PrepareText(std::string text) {
  if (std::optional<PreparedOdbcStatement> cached = cache_.Take(text))
    return std::make_unique<OdbcStatement>(*this, std::move(*cached), true, true);
  const bool changesDefinitions = ChangesDefinitions(text);
  // A text that changes definitions empties the cache before it is prepared.
  if (changesDefinitions) cache_.Clear();
  // The empty check comes after the cache lookup, so it applies only to text that is about to be
  // prepared.
  if (rtl::Trim(text).empty()) throw DbError(ErrorCategory::Statement, "The statement is empty");
  PreparedOdbcStatement prepared{std::move(text), NewStatement(), {}, cache_.generation()};
  PrepareOdbcStatement(prepared.stmt, prepared.text);
  return std::make_unique<OdbcStatement>(*this, std::move(prepared), !changesDefinitions, false);
}

void OdbcDriver::SetAutoCommit(bool on) {
  // Failure is reported as a Transaction error, with a message that depends on whether autocommit
  // was being turned on or off.
  OdbcCheck(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                               IntegerAttribute(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
            dbc_, ErrorCategory::Transaction, on ? "Cannot end the transaction" : "Cannot begin a transaction");
}

void OdbcDriver::BeginTransaction() {
  SetAutoCommit(false);
  in_transaction_ = true;
  // For the other engines, turning autocommit off is all that beginning a transaction takes.
  if (dbms_ != OdbcDbms::Sqlite) return;
  // Why: the embedded driver begins IMMEDIATE, so a transaction never fails
  // halfway for want of the write lock. The SQLite ODBC driver begins a
  // deferred one before the next statement; writing the unchanged user
  // version takes the write lock at once (or fails after the busy timeout).
  try {
    ResultSet rs;
    Prepare("PRAGMA user_version")->FetchAll(rs);
    // If no single row comes back, version 0 is written.
    const std::int64_t version = rs.RowCount() == 1 ? rs.Value(0, 0).AsInt64() : 0;
    Execute("PRAGMA user_version = " + std::to_string(version));
  } catch (const DbError& e) {
    try {
      // The rollback turns autocommit back on; the original error is rethrown as a Transaction
      // error that keeps the engine's message and native code.
      Rollback();
    } catch (const DbError&) {
      // The failure to begin is what the caller needs to hear.
    }
    throw DbError(ErrorCategory::Transaction, "Cannot begin a transaction", e.engineMessage(), e.nativeCode());
  }
}

void OdbcDriver::Commit() {
  // A failed commit leaves the transaction open for a rollback.
  OdbcCheck(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT), dbc_, ErrorCategory::Transaction,
            "Cannot commit the transaction");
  // This line runs only after a successful commit, so a commit that threw leaves in_transaction_
  // set and the destructor still rolls back.
  in_transaction_ = false;
  SetAutoCommit(true);
}

void OdbcDriver::Rollback() {
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
  // State and autocommit are restored before rc is checked, so the connection is back in
  // autocommit even when the rollback fails.
  in_transaction_ = false;
  SetAutoCommit(true);
  OdbcCheck(rc, dbc_, ErrorCategory::Transaction, "Cannot roll back the transaction");
}

std::string OdbcDriver::CatalogSchema() {
  // On Oracle the catalog calls are limited to the user's own schema, in upper case; other engines
  // get an empty schema argument.
  return dbms_ == OdbcDbms::Oracle ? rtl::UpperCase(InfoText(SQL_USER_NAME)) : std::string();
}

std::vector<std::string> OdbcDriver::TableNames(bool includeSystem) {
  OdbcHandle stmt = NewStatement();
  OdbcArgument schema(stmt, CatalogSchema()), pattern(stmt, "%"),
      types(stmt, includeSystem ? "TABLE,VIEW,SYSTEM TABLE" : "TABLE,VIEW");
  const SQLRETURN rc =
      stmt.wide() ? SQLTablesW(stmt.get(), nullptr, 0, schema.wide(), schema.length(), pattern.wide(),
                               pattern.length(), types.wide(), types.length())
                  : SQLTables(stmt.get(), nullptr, 0, schema.narrow(), schema.length(), pattern.narrow(),
                              pattern.length(), types.narrow(), types.length());
  OdbcCheck(rc, stmt, ErrorCategory::Statement, "Cannot list the tables");
  const ResultSet rs = ReadCatalog(stmt, dbms_);
  std::vector<std::string> names;
  for (std::size_t row = 0; row < rs.RowCount(); ++row) {
    // In SQLTables results the schema is column index 1 and the table name index 2. Each engine's
    // own catalog schemas, and SQLite's sqlite_ tables, count as system tables.
    const std::string owner = TextAt(rs, row, 1);
    std::string name = TextAt(rs, row, 2);
    const bool system = (dbms_ == OdbcDbms::SqlServer && (owner == "sys" || owner == "INFORMATION_SCHEMA")) ||
                        (dbms_ == OdbcDbms::Postgres && (owner == "pg_catalog" || owner == "information_schema")) ||
                        (dbms_ == OdbcDbms::Sqlite && rtl::SameText(std::string_view(name).substr(0, 7), "sqlite_"));
    if (name.empty() || (system && !includeSystem)) continue;
    names.push_back(std::move(name));
  }
  // The names are sorted without regard to letter case, whatever order the driver returned.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return rtl::CompareText(a, b) < 0; });
  return names;
}

std::vector<IndexColumnInfo> OdbcDriver::IndexColumns(std::string_view table) {
  OdbcHandle stmt = NewStatement();
  OdbcArgument schema(stmt, CatalogSchema()), name(stmt, table);
  const SQLRETURN rc =
      stmt.wide() ? SQLStatisticsW(stmt.get(), nullptr, 0, schema.wide(), schema.length(), name.wide(), name.length(),
                                   SQL_INDEX_ALL, SQL_QUICK)
                  : SQLStatistics(stmt.get(), nullptr, 0, schema.narrow(), schema.length(), name.narrow(),
                                  name.length(), SQL_INDEX_ALL, SQL_QUICK);
  OdbcCheck(rc, stmt, ErrorCategory::Statement, "Cannot read the indexes of table '" + std::string(table) + "'");
  const ResultSet rs = ReadCatalog(stmt, dbms_);
  std::vector<IndexColumnInfo> out;
  for (std::size_t row = 0; row < rs.RowCount(); ++row) {
    // SQLStatistics columns by index: 3 NON_UNIQUE (0 means unique), 5 INDEX_NAME, 6 TYPE, 7
    // ORDINAL_POSITION, 8 COLUMN_NAME. A SQL_TABLE_STAT row describes the table, not an index, so
    // it is skipped.
    const std::int64_t type = rs.Value(row, 6).AsInt64();
    if (type == SQL_TABLE_STAT) continue;
    IndexColumnInfo c;
    c.table = TextAt(rs, row, 2);
    c.unique = rs.Value(row, 3).AsInt64() == 0;
    c.index = TextAt(rs, row, 5);
    c.clustered = type == SQL_INDEX_CLUSTERED;
    c.ordinal = static_cast<int>(rs.Value(row, 7).AsInt64());
    c.column = TextAt(rs, row, 8);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::string> OdbcDriver::TableColumns(const std::string& table) {
  OdbcHandle stmt = NewStatement();
  OdbcArgument schema(stmt, CatalogSchema()), name(stmt, table), any(stmt, "%");
  const SQLRETURN rc =
      stmt.wide() ? SQLColumnsW(stmt.get(), nullptr, 0, schema.wide(), schema.length(), name.wide(), name.length(),
                                any.wide(), any.length())
                  : SQLColumns(stmt.get(), nullptr, 0, schema.narrow(), schema.length(), name.narrow(), name.length(),
                               any.narrow(), any.length());
  OdbcCheck(rc, stmt, ErrorCategory::Statement, "Cannot read the columns of table '" + table + "'");
  const ResultSet rs = ReadCatalog(stmt, dbms_);
  std::vector<std::string> columns;
  // The table argument is a pattern ('_' matches any character): keep the
  // rows of this very table.
  for (std::size_t row = 0; row < rs.RowCount(); ++row)
    if (rtl::SameText(TextAt(rs, row, 2), table)) columns.push_back(TextAt(rs, row, 3));
  return columns;
}

std::string OdbcDriver::QuoteIdentifier(std::string_view name) const {
  if (quote_.empty()) return std::string(name);
  std::string out = quote_;
  for (char c : name) {
    out += c;
    // A one-character quote is doubled inside the name, so my"t becomes "my""t"; a longer quote is
    // never doubled.
    if (quote_.size() == 1 && c == quote_[0]) out += c;
  }
  out += quote_;
  return out;
}

// An empty name means there is no row id column.
std::string OdbcDriver::RowIdColumn() const { return row_id_ ? "rowid" : std::string(); }

std::int64_t OdbcDriver::LastInsertId() {
  // The result is 0 when row ids are off or no single row comes back.
  if (!row_id_) return 0;
  ResultSet rs;
  Prepare("SELECT last_insert_rowid()")->FetchAll(rs);
  return rs.RowCount() == 1 ? rs.Value(0, 0).AsInt64() : 0;
}

}  // namespace vesk::db
