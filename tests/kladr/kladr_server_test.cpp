// The KLADR lookups on a server kind (the MS SQL dialect over Debian's SQLite
// ODBC driver): the tables are read through the main connection even when the
// dictionary names a database file. The tables come from an embedded import,
// copied over with the library's table copy.

#include <gtest/gtest.h>

#include "api/Tvesk_api.h"
#include "db/connection_kinds.h"
#include "support/api_fixture.h"
#include "support/kladr_fixture.h"

namespace vesk::test {
namespace {

TEST_F(ApiTest, KladrOnAServerKindUsesTheMainConnection) {
  auto api = MakeApi();
  api->SetConnectionString("Driver=SQLite3;Database=" + (appDir() / "server.db").string(), db::kDialectMsSql);
  int err = 0;
  api->dbConnect(err);
  ASSERT_API_OK(*api, err);
  for (const char* sql : {"create table _vesk_global_dics_ (id integer, Dic_name varchar(255), deleted integer, "
                          "db_name varchar(255))",
                          "create table _vesk_global_dics_tables_ (id integer, id_dic integer, "
                          "Table_Name varchar(255), deleted integer)",
                          "insert into _vesk_global_dics_ values (1, 'КЛАДР', 0, 'kladr.db')"}) {
    api->dbExecuteQuery(err, sql);
    ASSERT_API_OK(*api, err);
  }
  CreateHostSchema();
  ImportKladrFixture(*api_);
  int id = 0;
  for (const char* table : {"ALTNAMES", "DOMA", "KLADR", "SOCRBASE", "STREET"}) {
    api_->Internal_Copy_Table_From_API_to_API(err, api_.get(), table, "", api.get(), "", false);
    ASSERT_API_OK(*api_, err);
    api->dbExecuteQuery(err, "insert into _vesk_global_dics_tables_ values (" + std::to_string(++id) + ", 1, '" +
                                 table + "', 0)");
    ASSERT_API_OK(*api, err);
  }
  EXPECT_EQ(api->KLADR_Get_Name(err, "5000000100000", 3), "Химки");
  EXPECT_API_OK(*api, err);
  EXPECT_EQ(&api->KladrConnection(), api.get());
  EXPECT_EQ(api->KLADR_Get_Dom_Code(err, "50000001000000100", "8"), "5000000100000010001");
  EXPECT_API_OK(*api, err);
  TStringList names, codes;
  api->KLADR_Get_Lists(err, &names, &codes, "5000000100000", 4, true, "Л");
  EXPECT_API_OK(*api, err);
  EXPECT_EQ(names.Text(), "Нет\r\nул. Ленина\r\n");
  EXPECT_FALSE(std::filesystem::exists(appDir() / "system" / "kladr.db"));
}

}  // namespace
}  // namespace vesk::test
