#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/cursor/query.h"
#include "schema/internal_tables.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

TEST(CreationScript, HasTheStoredForm) {
  EXPECT_EQ(vesk::schema::CreationScript("T", {{"a", "integer"}, {"[b]", "varchar(5)"}}),
            "create table T (vesk_tmp_field_326457715 integer)\n\nGO\n"
            "alter table T add column a integer\n\nGO\n"
            "alter table T add column [b] varchar(5)\n\nGO\n"
            "alter table T drop column vesk_tmp_field_326457715\n\nGO\n");
}

class InternalTablesTest : public ApiTest {
 protected:
  std::vector<std::string> Columns(const std::string& table) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, "select * from " + table + " where 1=0", 1, 1);
    std::vector<std::string> names;
    if (err != 0) return names;
    for (int i = 0; i < q->FieldCount(); ++i) names.push_back(q->Fields(i).FieldName());
    api_->dbCloseCursor(err, q);
    return names;
  }
};

TEST_F(InternalTablesTest, ScriptsCreateTablesWithoutTheDummyColumn) {
  api_->Internal_SimpleDic_CheckAndCreateShema(false);
  api_->Internal_QR_Form_CheckAndCreateShema(false);
  EXPECT_EQ(Columns("_Vesk_simple_dic_values_"), (std::vector<std::string>{"id", "cat_id", "link", "value", "deleted"}));
  EXPECT_EQ(Columns("_Vesk_simple_dic_catalog_"), (std::vector<std::string>{"id", "name", "namespace", "deleted"}));
  EXPECT_EQ(Columns("_Vesk_QR_Forms_Settings_"),
            (std::vector<std::string>{"id", "id_meta_data", "Form_name", "id_memo_nastroiki"}));
}

TEST_F(InternalTablesTest, ForcedRunAddsOnlyMissingColumns) {
  Exec("create table _Vesk_QR_Forms_Settings_ (id integer, id_meta_data integer, Form_name varchar(255))");
  Exec("insert into _Vesk_QR_Forms_Settings_ values (1, 2, 'f')");
  api_->Internal_QR_Form_CheckAndCreateShema(false);
  EXPECT_EQ(Columns("_Vesk_QR_Forms_Settings_").size(), 3u);
  api_->Internal_QR_Form_CheckAndCreateShema(true);
  EXPECT_EQ(Columns("_Vesk_QR_Forms_Settings_"),
            (std::vector<std::string>{"id", "id_meta_data", "Form_name", "id_memo_nastroiki"}));
  int err = 0;
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select Form_name from _Vesk_QR_Forms_Settings_ where id=1", 0), "f");
}

TEST_F(InternalTablesTest, ExistingCatalogKeepsTheValuesTableUncreated) {
  Exec("create table _Vesk_simple_dic_catalog_ (id integer)");
  api_->Internal_SimpleDic_CheckAndCreateShema(false);
  EXPECT_TRUE(Columns("_Vesk_simple_dic_values_").empty());
}

}  // namespace
}  // namespace vesk::test
