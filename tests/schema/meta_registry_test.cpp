// Registering tables in the metadata registry and refreshing the preloaded copy.

#include <gtest/gtest.h>

#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

class MetaRegistryTest : public ModuleApiTest {
 protected:
  int Count(const std::string& where) {
    int err = 0;
    return api_->dbGetIntFromQuery(err, "select count(*) from " + where, 0);
  }
};

TEST_F(MetaRegistryTest, RegistersOnceAndLaterOnlyNewColumns) {
  Exec("create table polis (id integer, calc_id integer, tarif_name varchar(20))");
  int err = -1;
  module_->Internal_Generate_Simple_Meta_Data(err, "polis", "calc_id", false);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(Count("_vesk_meta_data_tables_ where id_meta_data=12 and table_name='polis' and meta_table_name='polis' "
                  "and is_spravochnik=0 and calc_id_field_name='calc_id' and deleted=0"),
            1);
  const int tableId = api_->dbGetIntFromQuery(err, "select id from _vesk_meta_data_tables_", 0);
  EXPECT_GT(tableId, 0);
  EXPECT_EQ(Count("_vesk_meta_data_columns_ where id_table=" + std::to_string(tableId) +
                  " and meta_column_name='' and is_on_main_grid=0 and main_grid_width=0 and deleted=0"),
            3);

  module_->Internal_Generate_Simple_Meta_Data(err, "polis", "other", true);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(Count("_vesk_meta_data_tables_"), 1);
  EXPECT_EQ(Count("_vesk_meta_data_tables_ where is_spravochnik=0 and calc_id_field_name='calc_id'"), 1);
  EXPECT_EQ(Count("_vesk_meta_data_columns_"), 3);

  Exec("alter table polis add column summa float");
  module_->Internal_Generate_Simple_Meta_Data(err, "polis", "calc_id", false);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(Count("_vesk_meta_data_columns_"), 4);
  EXPECT_EQ(Count("_vesk_meta_data_columns_ where column_name='summa'"), 1);
}

TEST_F(MetaRegistryTest, DictionaryNamesAreRegisteredUnrewritten) {
  Exec("create table tarif_12 (id integer, name varchar(20))");
  Exec("insert into _vesk_meta_data_tables_ (id,id_meta_data,table_name,is_spravochnik,deleted) "
       "values (500,12,'tarif',1,0)");
  auto module = MakeApi(10, api_.get());  // preloads tarif as a dictionary
  Exec("create table polis (id integer, tarif_id integer)");
  int err = -1;
  module->Internal_Generate_Simple_Meta_Data(err, "polis", "", false);
  ASSERT_API_OK(*module, err);
  EXPECT_EQ(Count("_vesk_meta_data_columns_ where column_name='tarif_id'"), 1);
  // The structure is read through the rewriting: the dictionary's own table.
  module->Internal_Generate_Simple_Meta_Data(err, "tarif", "", true);
  ASSERT_API_OK(*module, err);
  EXPECT_EQ(Count("_vesk_meta_data_columns_ where id_table=500"), 2);
}

TEST_F(MetaRegistryTest, BadNamesFailAndChangeNothing) {
  for (const char* table : {"missing", "po'lis", "polis where 1=1; delete from _vesk_meta_data_"}) {
    int err = 0;
    module_->Internal_Generate_Simple_Meta_Data(err, table, "", false);
    EXPECT_EQ(err, 255) << table;
    EXPECT_FALSE(module_->LastMessage().empty());
  }
  EXPECT_EQ(Count("_vesk_meta_data_tables_"), 0);
  EXPECT_EQ(Count("_vesk_meta_data_"), 1);

  Exec("create table polis (id integer)");
  int err = 0;
  module_->Internal_Generate_Simple_Meta_Data(err, "polis", "it's", false);
  ASSERT_API_OK(*module_, err);
  EXPECT_EQ(Count("_vesk_meta_data_tables_ where calc_id_field_name='it''s'"), 1);
}

TEST_F(MetaRegistryTest, RefreshMakesNewDictionariesRewritten) {
  Exec("create table zona_12 (id integer)");
  Exec("insert into zona_12 values (7)");
  Exec("create table zona (id integer)");
  int err = 0;
  module_->Internal_Generate_Simple_Meta_Data(err, "zona", "", true);
  ASSERT_API_OK(*module_, err);
  const int before = module_->OpenCursorCount();
  EXPECT_EQ(module_->dbGetIntFromQuery(err, "select count(*) from zona", 0), 0);  // not yet rewritten
  module_->Internal_Refresh_PreLoaded_MetaData();
  EXPECT_EQ(module_->dbGetIntFromQuery(err, "select count(*) from zona", 0), 1);
  EXPECT_EQ(module_->OpenCursorCount(), before + 1);  // one more columns cursor, the old ones closed

  api_->Internal_Refresh_PreLoaded_MetaData();  // without a metadata version: nothing to do
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

}  // namespace
}  // namespace vesk::test
