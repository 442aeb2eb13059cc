// The "dbf" and "csv" virtual-table modules on an ordinary SQLite database,
// as the import could attach them: their parameters and their refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/folder/sqlite_csv_vtab.h"
#include "db/folder/sqlite_dbf_vtab.h"
#include "db/sqlite/sqlite_driver.h"
#include "db/db_backend_fixture.h"
#include "db/folder/dbf_builder.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using vesk::db::ErrorCategory;

class VtabModuleTest : public AppDirTest {
 protected:
  // Opens a database on main.db and registers both modules on its SQLite handle before any virtual
  // table is made. The dynamic_cast throws if the driver is not SqliteDriver. It then writes a
  // one-row DBF table and a two-line CSV separated by ';'.
  void SetUp() override {
    AppDirTest::SetUp();
    conn_ = std::make_unique<TADOConnection>("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                             (appDir() / "main.db").string());
    ASSERT_TRUE(Succeeds([&] { conn_->Open(); }));
    auto& sqlite = dynamic_cast<vesk::db::SqliteDriver&>(conn_->driver());
    vesk::db::RegisterDbfModule(sqlite.handle());
    vesk::db::RegisterCsvModule(sqlite.handle());
    dbf_ = (appDir() / "t.dbf").string();
    csv_ = (appDir() / "t.csv").string();
    // Each temporary ofstream closes at the end of its statement, so both files are complete
    // before a test runs.
    std::ofstream(dbf_, std::ios::binary) << DbfBuilder({{"A", 'C', 3}, {"N", 'N', 4}}).Add({"abc", "12"}).Bytes();
    std::ofstream(csv_, std::ios::binary) << "a;b\n1;2\n";
  }

  std::unique_ptr<TADOConnection> conn_;
  std::string dbf_, csv_;
};

// Module arguments are named and checked. Unknown or repeated names, a missing file, bad values
// and a positional argument each fail the create with a message.
TEST_F(VtabModuleTest, ParametersAreCheckedByName) {
  struct {
    std::string args;
    std::string message;  // "" when the table is made
  } cases[] = {
      {"dbf(file='" + dbf_ + "')", ""},
      {"dbf(file=\"" + dbf_ + "\", charset=cp866)", ""},
      {"dbf(FILE='" + dbf_ + "', memo_file='" + dbf_ + "x')", "Cannot open"},  // the memo named is read
      {"dbf(file='" + dbf_ + "', bogus=1)", "dbf: unknown parameter 'bogus'"},
      {"dbf(file='" + dbf_ + "', file='" + dbf_ + "')", "dbf: parameter 'file' is given twice"},
      {"dbf(charset='CP866')", "dbf: the parameter 'file' is required"},
      {"dbf(file='" + dbf_ + "', charset='KOI8-R')", "dbf: unknown charset 'KOI8-R' (CP866 or WIN1251)"},
      {"dbf('" + dbf_ + "')", "dbf: argument '"},
      {"dbf(file='" + (appDir() / "none.dbf").string() + "')", "none.dbf"},
      {"csv(file='" + csv_ + "', separator=';', charset='utf-8')", ""},
      {"csv(file='" + csv_ + "', separator='|')", "csv: unknown separator '|' (AUTO, ',' or ';')"},
      {"csv(file='" + csv_ + "', header=no)", "csv: unknown parameter 'header'"},
      {"csv(file='" + csv_ + "', charset=auto, charset=auto)", "csv: parameter 'charset' is given twice"},
      {"csv(file='" + csv_ + "', charset='koi8-r')", "csv: unknown charset 'koi8-r'"},
  };
  // Numbering gives each virtual table its own name, so tables that are created do not collide.
  int n = 0;
  for (const auto& c : cases) {
    const std::string sql = "create virtual table v" + std::to_string(++n) + " using " + c.args;
    if (c.message.empty())
      EXPECT_TRUE(Succeeds([&] { conn_->Execute(sql); })) << sql;
    else
      EXPECT_TRUE(FailsWith([&] { conn_->Execute(sql); }, ErrorCategory::Statement, c.message)) << sql;
  }
}

// Inserts and deletes through either module fail with a message naming the file. Copying the rows
// out with create table as select works, and dropping the virtual tables leaves both files on
// disk.
TEST_F(VtabModuleTest, WritesAreRefusedNamingTheFileAndDroppingKeepsIt) {
  conn_->Execute("create virtual table d using dbf(file='" + dbf_ + "')");
  conn_->Execute("create virtual table c using csv(file='" + csv_ + "')");
  EXPECT_TRUE(FailsWith([&] { conn_->Execute("insert into d values ('x', 1)"); }, ErrorCategory::Statement,
                        "DBF tables are read-only here: '" + dbf_ + "' cannot be changed"));
  EXPECT_TRUE(FailsWith([&] { conn_->Execute("delete from c"); }, ErrorCategory::Statement,
                        "Text files are read-only here: '" + csv_ + "' cannot be changed"));
  // The import's way: copy the rows into a table of the database.
  conn_->Execute("create table copy as select * from d");
  TADOQuery q(conn_.get());
  q.SetSQLText("select A, N from copy");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "abc");
  EXPECT_EQ(q.Fields(1).AsInteger(), 12);
  conn_->Execute("drop table d");
  conn_->Execute("drop table c");
  EXPECT_TRUE(fs::exists(dbf_));
  EXPECT_TRUE(fs::exists(csv_));
}

}  // namespace
}  // namespace vesk::test
