#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/cursor/field_type.h"
#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

// How the library reads a column; the kind follows from the declared type.
enum class Kind { Int, Flag, Text, Memo, Date };

bool IsKind(TFieldType type, Kind kind) {
  switch (kind) {
    case Kind::Int: return db::IsIntegerType(type);
    case Kind::Flag: return type == TFieldType::ftBoolean;
    case Kind::Text: return db::IsStringType(type);
    case Kind::Memo: return type == TFieldType::ftMemo;
    case Kind::Date: return db::IsDateTimeType(type);
  }
  return false;
}

struct Column {
  const char* name;
  Kind kind;
  int minSize = 0;  // for text columns whose values have a known length
};

struct HostTable {
  const char* name;
  std::vector<Column> columns;  // every column the library reads or writes
};

const std::vector<HostTable>& HostTables() {
  using K = Kind;
  static const std::vector<HostTable> tables = {
      {"_vesk_meta_data_", {{"id", K::Int}, {"versiya", K::Text}, {"id_product", K::Int}, {"deleted", K::Flag}}},
      {"_vesk_moduli_",
       {{"id", K::Int}, {"id_produkta", K::Int}, {"id_partnera", K::Int}, {"versiya", K::Text},
        {"versiya_meta_data", K::Text}, {"deleted", K::Flag}, {"vr_zhizni_s", K::Date}, {"vr_zhizni_po", K::Date}}},
      {"_vesk_meta_data_tables_",
       {{"id", K::Int}, {"id_meta_data", K::Int}, {"table_name", K::Text}, {"meta_table_name", K::Text},
        {"is_spravochnik", K::Flag}, {"calc_id_field_name", K::Text}, {"table_for_copy_data", K::Flag},
        {"deleted", K::Flag}}},
      {"_vesk_meta_data_columns_",
       {{"id", K::Int}, {"id_table", K::Int}, {"column_name", K::Text}, {"meta_column_name", K::Text},
        {"is_on_main_grid", K::Flag}, {"main_grid_width", K::Int}, {"deleted", K::Flag}}},
      {"_vesk_Piloti_", {{"name", K::Text}, {"status", K::Int}, {"activated", K::Flag}}},
      {"_vesk_calcs_",
       {{"id", K::Int}, {"id_module", K::Int}, {"date_add", K::Date}, {"deleted", K::Flag},
        {"num_rash_rm_prod", K::Int}, {"id_rab_mesta", K::Int}, {"id_polzovatelya", K::Int},
        {"GUID_Str", K::Text, 47}, {"status_id", K::Int}}},
      {"_vesk_produkti_", {{"id", K::Int}, {"name", K::Text}, {"id_kategoriya", K::Int}, {"deleted", K::Flag}}},
      {"_vesk_partneri_", {{"id", K::Int}, {"name", K::Text}, {"deleted", K::Flag}}},
      {"_vesk_rabochee_mesto_", {{"id", K::Int}, {"name", K::Text}, {"prefix", K::Text}}},
      {"_vesk_kategorii_", {{"id", K::Int}, {"name", K::Text}}},
      {"_vesk_polzovateli_",
       {{"id", K::Int}, {"deleted", K::Flag}, {"LNR", K::Text}, {"ARM_Agent_ID", K::Text}, {"name", K::Text},
        {"DWR", K::Text}, {"department", K::Text, 255}}},
      {"_vesk_last_used_modules_", {{"id_product", K::Int}, {"id_partner", K::Int}, {"id_module", K::Int}}},
      {"_vesk_Err_Warn_Types_", {{"id", K::Int}, {"type_name", K::Text}}},
      {"_vesk_Err_Warn_Calcs_Count_",
       {{"id", K::Int}, {"calc_id", K::Int}, {"type_id", K::Int}, {"err_count", K::Int}}},
      {"_vesk_Err_Warn_Calcs_Count_Details_", {{"id_err_counts", K::Int}, {"Err_Text", K::Memo}}},
      {"_vesk_excel_forms_", {{"name", K::Text}, {"id_meta_data", K::Int}, {"id_form_in_file_store", K::Int}}},
      {"_vesk_addditional_files_",
       {{"name", K::Text}, {"id_meta_data", K::Int}, {"id_form_in_file_store", K::Int}}},
      {"_vesk_fast_reports_forms_",
       {{"id", K::Int}, {"name", K::Text}, {"id_meta_data", K::Int}, {"deleted", K::Flag},
        {"id_form_in_file_store", K::Int}}},
      {"_vesk_global_dics_", {{"id", K::Int}, {"Dic_name", K::Text}, {"deleted", K::Flag}, {"db_name", K::Text}}},
      {"_vesk_global_dics_tables_",
       {{"id", K::Int}, {"id_dic", K::Int}, {"Table_Name", K::Text}, {"deleted", K::Flag}}},
      {"vesk_global_bso4_pilot_lnr", {{"lnr", K::Text}}},
      {"vesk_global_raschet_statuses", {{"id", K::Int}, {"status", K::Text}}},
      {"vesk_global_Countries", {{"FULL_NAME", K::Text}, {"DIGIT_COUNTRY_CODE", K::Int}}},
  };
  return tables;
}

class HostSchemaTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
  }

  int Count(const std::string& sql) {
    int err = -1;
    const int n = api_->dbGetIntFromQuery(err, sql, 0);
    EXPECT_API_OK(*api_, err);
    return n;
  }

  std::string Str(const std::string& sql) {
    int err = -1;
    std::string text = api_->dbGetStringFromQuery(err, sql, 0);
    EXPECT_API_OK(*api_, err);
    return text;
  }
};

TEST_F(HostSchemaTest, CreatesExactlyTheHostTables) {
  EXPECT_EQ(Count("select count(*) from sqlite_master where type='table'"),
            static_cast<int>(HostTables().size()));
  for (const HostTable& table : HostTables()) {
    EXPECT_EQ(Count(std::string("select count(*) from sqlite_master where type='table' and name='") + table.name +
                    "'"),
              1)
        << table.name;
  }
}

TEST_F(HostSchemaTest, EveryTableHasTheColumnsTheLibraryUsesWithTheirTypes) {
  for (const HostTable& table : HostTables()) {
    SCOPED_TRACE(table.name);
    int err = -1;
    TADOQuery* cursor = api_->dbGetCursor(err, std::string("select * from ") + table.name + " where 0=1", 1, 1);
    ASSERT_API_OK(*api_, err);
    ASSERT_NE(cursor, nullptr);
    const TFieldDefs& defs = cursor->FieldDefs();
    for (const Column& column : table.columns) {
      const int index = defs.IndexOf(column.name);
      if (index < 0) {
        ADD_FAILURE() << "missing column " << column.name;
        continue;
      }
      // Exact spelling matters: cursors and XML rows carry the name as created.
      EXPECT_EQ(defs[index].Name(), column.name);
      EXPECT_TRUE(IsKind(defs[index].DataType(), column.kind))
          << column.name << " is " << db::FieldTypeName(defs[index].DataType());
      EXPECT_GE(defs[index].Size(), column.minSize) << column.name;
    }
    api_->dbCloseCursor(err, cursor);
  }
}

TEST_F(HostSchemaTest, TextsThatLookLikeNumbersStayTexts) {
  // Personal numbers and error texts must come back as written, leading zeros included.
  Exec("insert into _vesk_polzovateli_ (id,deleted,LNR,DWR) values (1,0,'00123','045')");
  Exec("insert into _vesk_Err_Warn_Calcs_Count_Details_ (id_err_counts,Err_Text) values (5,'1.50')");
  Exec("insert into vesk_global_bso4_pilot_lnr (lnr) values ('00123')");
  EXPECT_EQ(Str("select LNR from _vesk_polzovateli_ where id=1"), "00123");
  EXPECT_EQ(Str("select DWR from _vesk_polzovateli_ where id=1"), "045");
  EXPECT_EQ(Str("select Err_Text from _vesk_Err_Warn_Calcs_Count_Details_"), "1.50");
  EXPECT_EQ(Count("select count(*) from vesk_global_bso4_pilot_lnr where lnr='00123'"), 1);
}

TEST_F(HostSchemaTest, ModuleFindsItsMetadataVersionThroughTheSchema) {
  Exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (7,'1.2',3,0)");
  Exec(
      "insert into _vesk_moduli_ (id,id_produkta,id_partnera,versiya,versiya_meta_data,deleted) "
      "values (100,3,0,'2.10.3','1.2',0)");
  int err = -1;
  EXPECT_EQ(MakeApi(100, api_.get())->dbGetCurrentMetaDataID(err), 7);
  EXPECT_EQ(err, 0);
}

TEST_F(HostSchemaTest, SecondRunFailsAndKeepsTheData) {
  Exec("insert into _vesk_calcs_ (id,id_module,deleted) values (42,100,0)");
  int err = 0;
  api_->dbExecuteQueryGO(err, HostSchemaSql());
  EXPECT_NE(err, 0);
  EXPECT_EQ(Count("select count(*) from _vesk_calcs_ where id=42"), 1);
}

}  // namespace
}  // namespace vesk::test
