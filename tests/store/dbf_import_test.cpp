// The dictionary import of the KLADR files: both paths (one INSERT ... SELECT
// on the embedded database, prepared inserts row by row), module and global
// dictionaries, prefixes, the code page, the progress window and failures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "db/connection.h"
#include "db/cursor/query.h"
#include "store/dbf_bulk_copy.h"
#include "support/api_fixture.h"
#include "support/kladr_fixture.h"
#include "support/scoped_env.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::string KladrFolder() { return std::string(std::getenv("VESK_TEST_DATA")) + "/kladr"; }

class DbfImportTest : public ModuleApiTest {
 protected:
  int Count(const std::string& from) {
    int err = 0;
    const int n = api_->dbGetIntFromQuery(err, "select count(*) from " + from, 0);
    EXPECT_API_OK(*api_, err);
    return n;
  }
  std::string Text(vesk_api& api, const std::string& statement) {
    int err = 0;
    const std::string s = api.dbGetStringFromQuery(err, statement, 0);
    EXPECT_API_OK(api, err);
    return s;
  }

  // Every row of the DBF table as the DBF kind reads it (texts trimmed),
  // against the imported table read in the same order.
  void ExpectSameRows(vesk_api& imported, const std::string& table, const std::string& dbfTable) {
    vesk_api_032 dbf(0, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = 0;
    dbf.BuildConnectionString(err, "DBF", "", "Admin", "", KladrFolder());
    dbf.dbConnect(err);
    ASSERT_API_OK(dbf, err);
    TADOQuery* want = dbf.dbGetCursor(err, "select * from " + dbfTable, 1, 1);
    ASSERT_API_OK(dbf, err);
    TADOQuery* got = imported.dbGetCursor(err, "select * from " + table + " order by rowid", 1, 1);
    ASSERT_API_OK(imported, err);
    ASSERT_EQ(got->RecordCount(), want->RecordCount());
    ASSERT_EQ(got->FieldCount(), want->FieldCount());
    for (want->First(), got->First(); !want->Eof(); want->Next(), got->Next())
      for (int i = 0; i < want->FieldCount(); ++i)
        ASSERT_EQ(got->Fields(i).AsString(), rtl::Trim(want->Fields(i).AsString()))
            << table << " row " << want->RecNo() << " field " << want->Fields(i).FieldName();
    dbf.dbCloseCursor(err, want);
    imported.dbCloseCursor(err, got);
  }
};

TEST_F(DbfImportTest, ModuleDictionariesBothPathsEveryTable) {
  // Both classes' imports: the later one (embedded: one INSERT ... SELECT), then
  // the first one (row by row) over it, which re-creates without re-registering.
  struct Case {
    const char* name;
    bool rowByRow;
  };
  for (const Case c : {Case{"select", false}, Case{"rows", true}}) {
    SCOPED_TRACE(c.name);
    ScopedScriptedUi ui;
    int err = -1;
    if (c.rowByRow)
      static_cast<vesk_api_001&>(*module_).Internal_Load_Dics_From_DBF(err, KladrFolder(), "");
    else
      module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), "", "", "", false);
    ASSERT_API_OK(*module_, err);
    // Stored per metadata version; the module reaches them by their own names.
    EXPECT_EQ(Count("ALTNAMES_12"), 7289);
    EXPECT_EQ(Count("SOCRBASE_12"), 148);
    EXPECT_EQ(Count("_vesk_meta_data_tables_ where id_meta_data=12 and is_spravochnik=1 and deleted=0"), 2);
    EXPECT_EQ(Text(*module_, "select SOCRNAME from SOCRBASE where LEVEL='1' and SCNAME='АО'"), "Автономный округ");
    EXPECT_EQ(Text(*module_, "select max(len(OLDCODE)) from ALTNAMES"), "17");
    ExpectSameRows(*module_, "SOCRBASE", "SOCRBASE");

    // The window: the label names each table with its number, the bar ends at the last row.
    std::vector<std::string> labels;
    for (const auto& p : ui->Progress())
      if (labels.empty() || labels.back() != p.label) labels.push_back(p.label);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Таблица 'ALTNAMES' (1 из 2)"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Таблица 'SOCRBASE' (2 из 2)"), labels.end());
    int lastPosition = -1;
    for (const auto& p : ui->Progress())
      if (p.label == "Таблица 'ALTNAMES' (1 из 2)") lastPosition = std::max(lastPosition, p.position);
    EXPECT_EQ(lastPosition, 7288);
  }
  // The column types of the DBF survive.
  TADOQuery* q = nullptr;
  int err = 0;
  q = module_->dbGetCursor(err, "select * from SOCRBASE where 0=1", 1, 1);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(q->FieldDefs()[0].Size(), 5);
  EXPECT_EQ(q->FieldDefs()[2].Size(), 29);
  module_->dbCloseCursor(err, q);
}

TEST_F(DbfImportTest, GlobalDictionaryWithPrefixThroughEitherDriver) {
  for (const bool msDriver : {false, true}) {
    SCOPED_TRACE(msDriver ? "DBF_MS" : "DBF");
    ScopedScriptedUi ui;
    int err = -1;
    module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), "SOCRBASE", "KL", "KLADR", msDriver);
    ASSERT_API_OK(*module_, err);
    EXPECT_EQ(Count("KL_SOCRBASE"), 148);
    EXPECT_EQ(Count("_vesk_global_dics_ where Dic_name='KLADR' and deleted=0 and db_name=''"), 1);
    EXPECT_EQ(Count("_vesk_global_dics_tables_ where Table_Name='KL_SOCRBASE' and deleted=0"), 1);
    EXPECT_EQ(Text(*api_, "select SOCRNAME from KL_SOCRBASE where LEVEL='1' and SCNAME='АО'"), "Автономный округ");
    ExpectSameRows(*api_, "KL_SOCRBASE", "SOCRBASE");
  }
  EXPECT_EQ(Count("_vesk_meta_data_tables_"), 0);
}

TEST_F(DbfImportTest, OwnDatabaseOfTheDictionary) {
  int err = -1;
  api_->glDic_Create_Empty_DB(err, "KLADR", "kladr.db");
  ASSERT_API_OK(*api_, err);
  ASSERT_TRUE(fs::is_regular_file(appDir() / "system" / "kladr.db"));
  api_->glDic_Create_Empty_DB(err, "KLADR", "other.db");  // the name is taken
  EXPECT_EQ(err, 255);
  EXPECT_FALSE(fs::exists(appDir() / "system" / "other.db"));
  api_->glDic_Create_Empty_DB(err, "", "x.db");
  EXPECT_EQ(err, 255);
  api_->glDic_Create_Empty_DB(err, "Bad", "../escape.db");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(Count("_vesk_global_dics_ where Dic_name='Bad'"), 0);
  // A file of that name exists already: no registration stays behind.
  std::ofstream(appDir() / "system" / "taken.db") << "keep";
  api_->glDic_Create_Empty_DB(err, "Taken", "taken.db");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(Count("_vesk_global_dics_ where Dic_name='Taken'"), 0);

  ScopedScriptedUi ui;
  module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), "", "", "KLADR", false);
  ASSERT_API_OK(*module_, err);
  vesk_api_005* dic = api_->glDic_Get_API(err, "KLADR");
  ASSERT_API_OK(*api_, err);
  ASSERT_NE(dic, nullptr);
  ASSERT_NE(dic, api_.get());
  EXPECT_EQ(Text(*dic, "select count(*) from ALTNAMES"), "7289");
  EXPECT_EQ(Text(*dic, "select SOCRNAME from SOCRBASE where SCNAME='АО'"), "Автономный округ");
  EXPECT_EQ(api_->glDic_Get_API(err, "none"), nullptr);
  EXPECT_API_OK(*api_, err);
  // Not in the main database.
  api_->dbGetIntFromQuery(err, "select count(*) from ALTNAMES", 0);
  EXPECT_EQ(err, 255);
}

TEST_F(DbfImportTest, FailuresKeepWhatWasThere) {
  ScopedScriptedUi ui;
  int err = -1;
  module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), "SOCRBASE", "", "", false);
  ASSERT_API_OK(*module_, err);

  const int cursors = module_->OpenCursorCount();  // the preloaded metadata

  // A damaged copy of the table: the import fails and the imported table stays.
  const fs::path broken = appDir() / "broken";
  fs::create_directories(broken);
  fs::copy_file(KladrFolder() + "/SOCRBASE.DBF", broken / "SOCRBASE.DBF");
  fs::resize_file(broken / "SOCRBASE.DBF", 3000);
  module_->Internal_Load_Dics_From_DBF(err, broken.string(), "SOCRBASE", "", "", false);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(Count("SOCRBASE_12"), 148);
  for (const char* table : {"SOCRBASE; drop table x", "NOFILE"}) {
    module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), table, "", "", false);
    EXPECT_EQ(err, 255) << table;
  }
  module_->Internal_Load_Dics_From_DBF(err, (appDir() / "missing").string(), "", "", "", false);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(module_->OpenCursorCount(), cursors);

  ScopedEnv charset("VESK_DBF_CHARSET", "KOI8");
  module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), "SOCRBASE", "", "", false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(module_->LastMessage().find("VESK_DBF_CHARSET"), std::string::npos);
}

TEST_F(DbfImportTest, KladrTablesGetACodeIndexOnBothPaths) {
  // The index script of a table: its CREATE statements.
  const auto indexes = [&](vesk_api& api, const std::string& table) {
    TStringList script;
    int err = 0;
    static_cast<vesk_api_004&>(api).Internal_Generate_Indexes_Table_Script(err, table, &script);
    EXPECT_API_OK(api, err);
    std::string creates;
    for (int i = 0; i < script.Count(); ++i)
      if (script[i].starts_with("CREATE")) creates += script[i] + "\n";
    return creates;
  };
  // Read on another connection than the importing one, which must notice the new schema.
  for (const bool rowByRow : {false, true}) {
    SCOPED_TRACE(rowByRow ? "rows" : "select");
    ScopedScriptedUi ui;
    int err = -1;
    if (rowByRow)
      static_cast<vesk_api_001&>(*module_).Internal_Load_Dics_From_DBF(err, KladrSmallFolder(), "");
    else
      module_->Internal_Load_Dics_From_DBF(err, KladrSmallFolder(), "", "", "", false);
    ASSERT_API_OK(*module_, err);
    EXPECT_EQ(indexes(*api_, "KLADR_12"), "CREATE   INDEX [IX_KLADR_12_REGIONS] ON [KLADR_12] ([NAME])\n"
                                          "CREATE   INDEX [IX_KLADR_12_CODE] ON [KLADR_12] ([CODE])\n");
    EXPECT_EQ(indexes(*api_, "STREET_12"), "CREATE   INDEX [IX_STREET_12_CODE] ON [STREET_12] ([CODE])\n");
    EXPECT_EQ(indexes(*api_, "DOMA_12"), "CREATE   INDEX [IX_DOMA_12_CODE] ON [DOMA_12] ([CODE])\n");
    EXPECT_EQ(Count("DOMA_12"), 5);
  }
  ScopedScriptedUi ui;
  int err = -1;
  module_->Internal_Load_Dics_From_DBF(err, KladrFolder(), "SOCRBASE", "K", "КЛАДР", false);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(indexes(*api_, "K_SOCRBASE"), "");  // only the tables the lookups search by code
}

TEST_F(DbfImportTest, DwrApiWithoutServer) {
  int err = -1;
  EXPECT_EQ(api_->glDic_Get_DWR_API(err, false), nullptr);
  EXPECT_NE(err, 0);
  // The unconnected object stays and is given back until a reconnect.
  vesk_api_008* again = api_->glDic_Get_DWR_API(err, false);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(api_->glDic_Get_DWR_API(err, false), again);
  EXPECT_EQ(api_->glDic_Get_DWR_API(err, true), nullptr);
  EXPECT_NE(err, 0);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// A server kind (the SQLite ODBC driver): the row-by-row copy binds its values
// and commits in batches; a failing row keeps the batches before it.
TEST_F(ApiTest, DbfRowsThroughOdbc) {
  TADOConnection odbc("Driver=SQLite3;Database=" + (appDir() / "odbc.db").string());
  odbc.Open();
  odbc.Execute("create table alt (OLDCODE varchar(19), NEWCODE varchar(19), LEVEL varchar(1))");
  const std::string file = store::DbfFileOf(KladrFolder(), "altnames");
  const std::string insert = "insert into alt ([OLDCODE],[NEWCODE],[LEVEL])values(?,?,?)";
  std::uint64_t reported = 0;
  EXPECT_EQ(store::CopyDbfByRows(file, rtl::CodePage::Cp866, odbc, insert,
                                 [&](std::uint64_t rows) { reported = rows; }, 1000),
            7289u);
  EXPECT_EQ(reported, 7289u);
  TADOQuery q(&odbc);
  q.SetSQLText("select count(*), max(length(OLDCODE)), min(length(OLDCODE)) from alt");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 7289);
  EXPECT_EQ(q.Fields(1).AsInteger(), 17);  // the padding of the 19-character field is gone
  EXPECT_EQ(q.Fields(2).AsInteger(), 13);
  q.Close();

  // The 2,501st row is refused: the two batches of 1,000 before it stay.
  odbc.Execute("delete from alt");
  odbc.Execute("create trigger alt_full before insert on alt when (select count(*) from alt) >= 2500 "
               "begin select raise(abort, 'full'); end");
  EXPECT_THROW(store::CopyDbfByRows(file, rtl::CodePage::Cp866, odbc, insert, {}, 1000), std::exception);
  q.SetSQLText("select count(*) from alt");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2000);
}

}  // namespace
}  // namespace vesk::test
