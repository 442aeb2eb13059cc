// The "Access" kind given a real Access file: SELECTs in Jet SQL read it,
// every change is refused with a message that names the way to move it, and
// the file stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/result_set.h"
#include "db/db_error.h"
#include "support/app_dir_fixture.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MdbDriverTest : public vesk::test::AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    file_ = appDir() / "system" / "nwind.mdb";
    fs::create_directories(appDir() / "system");
    fs::copy_file(std::string(std::getenv("VESK_TEST_DATA")) + "/access/nwind.mdb", file_);
    conn_.SetConnectionString(vesk::db::BuildConnection("Access", "", "Admin", "", "nwind.mdb").connection_string);
    conn_.Open();
  }
  std::vector<std::vector<Variant>> Select(const std::string& sql) {
    vesk::db::ResultSet rs;
    conn_.driver().Prepare(sql)->FetchAll(rs);
    std::vector<std::vector<Variant>> rows;
    for (std::size_t r = 0; r < rs.RowCount(); ++r) rows.push_back(rs.Row(r));
    return rows;
  }

  vesk::test::ScopedEnv charset_{"VESK_MDB_CHARSET", "CP1252"};
  fs::path file_;
  TADOConnection conn_;
};

TEST_F(MdbDriverTest, SelectsReadTheFileInJetSql) {
  const auto top = Select("SELECT TOP 3 ProductName, UnitPrice FROM Products ORDER BY UnitPrice DESC");
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0][0].AsString(), "Côte de Blaye");
  EXPECT_DOUBLE_EQ(top[0][1].AsFloat(), 263.5);
  const auto joined = Select(
      "SELECT Count(*) FROM Orders o INNER JOIN [Order Details] d ON o.OrderID = d.OrderID WHERE Year(o.OrderDate) > 1900");
  EXPECT_EQ(joined.at(0).at(0).AsInt64(), 2155);
  const auto german = Select("SELECT Count(*) FROM [Umsätze]");
  EXPECT_EQ(german.at(0).at(0).AsInt64(), 830);
  TStringList tables;
  conn_.GetTableNames(tables);
  EXPECT_GE(tables.IndexOf("Customers"), 0);
  EXPECT_LT(tables.IndexOf("MSysObjects"), 0);
}

TEST_F(MdbDriverTest, ChangesAreRefusedAndTheFileStaysAsItWas) {
  const std::string before = Contents(file_);
  for (const char* sql : {"UPDATE Products SET UnitPrice = 1", "DELETE FROM Shippers",
                          "INSERT INTO Shippers (CompanyName) VALUES ('x')", "CREATE TABLE t (a LONG)",
                          "SELECT * INTO Copy FROM Products", "DROP TABLE Products"}) {
    try {
      conn_.Execute(sql);
      ADD_FAILURE() << sql << " ran";
    } catch (const vesk::db::DbError& e) {
      EXPECT_NE(std::string(e.what()).find("opened read-only"), std::string::npos) << sql << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("vesk import-mdb"), std::string::npos) << sql;
    }
  }
  EXPECT_EQ(Select("SELECT Count(*) FROM Shippers").at(0).at(0).AsInt64(), 3);
  conn_.Close();
  EXPECT_TRUE(Contents(file_) == before);
}

}  // namespace
