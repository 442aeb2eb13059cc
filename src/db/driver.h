#pragma once

// The driver interface. As in Qt SQL, the connection and the cursor are thin
// shared code over a driver (one per engine: SQLite now, ODBC later) that
// prepares statements; the shared code asks the driver what it supports
// instead of asking which driver it is. Drivers report failures as DbError.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection_string.h"
#include "db/cursor/result_set.h"
#include "db/sql_form.h"
#include "rtl/variant.h"

namespace vesk::db {

enum class DriverFeature {
  Transactions,       // BeginTransaction/Commit/Rollback
  BaseTableMetadata,  // ColumnInfo::baseTable/baseColumn are filled in
  Blobs,              // blob columns read and bound as bytes
  RowId,              // every table row has an id column (RowIdColumn) usable in WHERE
  LastInsertId,       // LastInsertId() gives the row id of the last INSERT
  PositionalParameters,  // '?' markers bound with Statement::Bind
  ImmediateTransactions,  // BeginTransaction takes the write lock at once, so
                          // writers of every process run one after another
};

// One column of one index, as the index schema lists it: a row per index
// column, ORDINAL_POSITION counting from 1 within the index.
struct IndexColumnInfo {
  std::string table;
  std::string index;
  int ordinal = 0;
  std::string column;
  bool unique = false;
  bool clustered = false;
};

// A prepared statement. Bind, then run it once with FetchAll or Execute; the
// driver may hand out a cached statement that returns to its cache when this
// object is destroyed.
class Statement {
 public:
  virtual ~Statement() = default;

  // Number of parameter markers.
  virtual int ParameterCount() = 0;
  // Binds marker `index` (1-based); Int, Float, Text, Blob, Null; Bool as 1/0;
  // DateTime as its OLE date.
  virtual void Bind(int index, const Variant& value) = 0;
  // Columns of the result; empty for statements that return no rows.
  virtual std::vector<ColumnInfo> Columns() = 0;
  virtual std::size_t ColumnCount() { return Columns().size(); }
  // Runs the statement and stores its columns and every row in `out`, values
  // in the engine's storage form (replacing what was there).
  virtual void FetchAll(ResultSet& out) = 0;
  // Runs the statement to its end, discarding any rows; returns the rows the
  // statement inserted, changed or deleted (0 for others).
  virtual int Execute() = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;

  // Short engine name for messages ("SQLite").
  virtual std::string Name() const = 0;
  virtual bool Supports(DriverFeature feature) const = 0;

  // Prepares `sql` (one statement). DbError(Statement) with the engine's text.
  virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;
  // Prepares `sql` written in the engine's own SQL (SqlForm::Native). Drivers
  // that run the engine's own statements as Prepare does keep the default.
  virtual std::unique_ptr<Statement> PrepareNative(std::string_view sql) { return Prepare(sql); }
  std::unique_ptr<Statement> Prepare(std::string_view sql, SqlForm form) {
    return form == SqlForm::Native ? PrepareNative(sql) : Prepare(sql);
  }

  // Runs `sql` (one statement) with positional parameters; returns rows
  // affected.
  int Execute(std::string_view sql, std::span<const Variant> params = {}, SqlForm form = SqlForm::Jet);

  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  // User tables in name order (views too); system tables only when asked.
  virtual std::vector<std::string> TableNames(bool includeSystem) = 0;

  // The index schema of `table`: every column of every index, by index and
  // position. The default says that this driver keeps none (DbError).
  virtual std::vector<IndexColumnInfo> IndexColumns(std::string_view table);

  // `name` as an identifier of this engine's SQL ("name" with doubled quotes).
  virtual std::string QuoteIdentifier(std::string_view name) const = 0;
  // The row id column ("rowid"), "" when the engine has none.
  virtual std::string RowIdColumn() const { return {}; }
  // Row id of the last INSERT on this connection (LastInsertId feature).
  virtual std::int64_t LastInsertId() { return 0; }

  // What opening found that a person should hear of although the database
  // opened (a file of a folder that cannot be a table), one text each.
  virtual std::vector<std::string> Notices() const { return {}; }
};

// Opens the driver that serves the connection string `text`: its provider
// picks it (Jet/ACE files: SQLite; Jet dBASE and the FoxPro ODBC source: a
// DBF folder; Jet Text: a text-file folder; SQL Server, Oracle and MSDASQL:
// ODBC), and an ODBC string (Driver= or DSN=) goes to ODBC unchanged.
// DbError(Connection) with a clear message for an unknown provider, a
// missing or foreign file or folder, a failed connection.
std::unique_ptr<Driver> OpenDriver(std::string_view text);

}  // namespace vesk::db
