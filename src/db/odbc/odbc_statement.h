#pragma once

#include <string>
#include <vector>

#include "db/driver.h"
#include "db/odbc/odbc_handle.h"

namespace vesk::db {

class OdbcDriver;
struct OdbcColumn;

// A prepared ODBC statement. Parameters are kept until the statement runs and
// bound then (SQLBindParameter), so their buffers live exactly as long as the
// execution needs them.
class OdbcStatement final : public Statement {
 public:
  OdbcStatement(OdbcDriver& driver, OdbcHandle stmt, std::string sql);

  int ParameterCount() override;
  void Bind(int index, const Variant& value) override;
  std::vector<ColumnInfo> Columns() override;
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

  OdbcDriver& driver_;
  OdbcHandle stmt_;
  std::string sql_;
  std::vector<Variant> params_;
};

}  // namespace vesk::db
