#pragma once

// TADOConnection: the connection object of an API object, named and shaped like
// the VCL's so module code ported from the Windows workstation reads the same.
// The "Provider" item of the connection string picks the driver:
//   Microsoft.Jet.OLEDB.4.0, Microsoft.ACE.OLEDB.12.0 (or SQLite) with a
//   "Data Source" file -> the SQLite driver (the file is created when missing);
//   SQL Server, Oracle, MSDASQL providers and raw Driver=/DSN= strings -> ODBC;
//   the Jet dBASE kind and the FoxPro ODBC source -> a folder of DBF tables,
//   the Jet Text kind -> a folder of text files (driver.h, folder_driver.h).

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.h"
#include "db/driver.h"
#include "rtl/string_list.h"
#include "rtl/variant.h"

class TADOQuery;

class TADOConnection {
 public:
  TADOConnection() = default;
  explicit TADOConnection(std::string connectionString);
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;
  // Closes the connection; queries still bound to it are closed and detached.
  ~TADOConnection();

  const std::string& ConnectionString() const { return connection_string_; }
  // Takes effect at the next Open; an open connection keeps running.
  void SetConnectionString(std::string text) { connection_string_ = std::move(text); }

  // Kept for ported code; there is never a login prompt here.
  bool LoginPrompt() const { return false; }
  void SetLoginPrompt(bool) {}

  // Opens the database of the connection string (closing it first when open).
  // DbError(Connection) with a clear message on failure; the connection stays
  // closed then.
  void Open();
  // Rolls back an open transaction, closes the queries bound to this
  // connection (as the VCL does) and the database. Harmless when closed.
  void Close();
  bool Connected() const { return driver_ != nullptr; }

  // Runs one statement, discarding any result set; returns rows affected.
  // Values of `params` bind to '?' markers in order. DbError on failure.
  int Execute(std::string_view sql, std::span<const Variant> params = {},
              vesk::db::SqlForm form = vesk::db::SqlForm::Jet);

  // Fills `list` with the names of the user tables (and views), sorted.
  void GetTableNames(TStrings& list, bool systemTables = false);

  // One transaction at a time; BeginTrans returns the nesting level (1).
  // DbError(Transaction) when nested, when none is active, or on failure.
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return in_transaction_; }

  // What the open driver can do; false while closed.
  bool Supports(vesk::db::DriverFeature feature) const;

  // The open driver, for cursors and statements; DbError(Connection)
  // "The connection is closed" when not connected.
  vesk::db::Driver& driver();

  // Cursors register themselves so closing the connection closes them and
  // destroying it leaves them detached, never dangling.
  void AttachQuery(TADOQuery* query);
  void DetachQuery(TADOQuery* query);

  // One fetched-result buffer is kept between cursors, so that opening cursor
  // after cursor reuses its memory instead of asking the system for it again
  // (up to 32 MiB is kept).
  vesk::db::ResultSet TakeResultBuffer();
  void ReturnResultBuffer(vesk::db::ResultSet&& buffer);

 private:
  std::string connection_string_;
  std::unique_ptr<vesk::db::Driver> driver_;
  bool in_transaction_ = false;
  std::vector<TADOQuery*> queries_;
  vesk::db::ResultSet spare_result_;
};
