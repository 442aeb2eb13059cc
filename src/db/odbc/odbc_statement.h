#pragma once

#include <string>
#include <vector>

#include "db/driver.h"
#include "db/odbc/odbc_handle.h"
#include "db/odbc/odbc_statement_cache.h"

namespace vesk::db {

class OdbcDriver;

// Prepares `text` on `stmt` (SQLPrepare, through the handle's entry points).
void PrepareOdbcStatement(const OdbcHandle& stmt, const std::string& text);

// A prepared ODBC statement. Parameters are kept until the statement runs and
// bound then (SQLBindParameter), so their buffers live exactly as long as the
// execution needs them. A `cacheable` statement goes back to the driver's
// cache when destroyed, unless its last run failed; `reused` says that an
// earlier user prepared it.
class OdbcStatement final : public Statement {
 public:
  OdbcStatement(OdbcDriver& driver, PreparedOdbcStatement prepared, bool cacheable, bool reused);
  ~OdbcStatement() override;
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  int ParameterCount() override;
  void Bind(int index, const Variant& value) override;
  std::vector<ColumnInfo> Columns() override;
  std::size_t ColumnCount() override;
  void FetchAll(ResultSet& out) override;
  int Execute() override;

 private:
  struct Parameter;
  // Binds the parameters and executes; false when the engine reports no data
  // (an UPDATE or DELETE that touched no row).
  bool Run();
  // Closes the cursor and forgets the bindings, ready for the next run.
  void Reset();
  // Checks the base table and column of each result column against the
  // table, or finds them from the statement text when the driver named none.
  void ResolveBaseColumns(std::vector<OdbcColumn>& columns);

  // SQLNumResultCols.
  int ResultColumnCount();
  // A reused statement has had its cursor closed, after which some drivers
  // (psqlODBC) describe nothing until it runs again: it is prepared afresh
  // when asked for what the last run did not tell.
  void DescribableBeforeRun();
  // Binds the parameters and runs SQLExecute once.
  SQLRETURN BindAndExecute();
  // The result columns after a run: described and resolved once for a
  // statement whose driver describes results when preparing them.
  const std::vector<OdbcColumn>& RunColumns();

  OdbcDriver& driver_;
  PreparedOdbcStatement prepared_;
  const OdbcHandle& stmt_;
  const bool cacheable_;
  bool reused_;
  bool failed_ = false;
  std::vector<Variant> params_;
};

}  // namespace vesk::db
