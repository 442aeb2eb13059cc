#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

class VariablesTest : public ApiTest {
 protected:
  std::string Get(const std::string& name, int module, int product, int partner) {
    int err = -1;
    std::string value = api_->vrGetVariable(err, name, module, product, partner, 0, 0, 0);
    EXPECT_API_OK(*api_, err);
    return value;
  }
  int Count(const std::string& where) {
    int err = 0;
    const int n = api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_Variables_ where " + where, 0);
    EXPECT_API_OK(*api_, err);
    return n;
  }
  // Module 17 (the fixture's) belongs to product 5 and partner 9.
  void RegisterModule() {
    Exec("create table _vesk_moduli_ (id integer, id_produkta integer, id_partnera integer)");
    Exec("insert into _vesk_moduli_ values (17, 5, 9)");
  }
};

TEST_F(VariablesTest, FirstSetCreatesTheTableAndASecondSetReplacesTheValue) {
  int err = -1;
  api_->vrSetVariable(err, "printer", "HP", 0, 0, 0, 0, 0, 0);
  ASSERT_API_OK(*api_, err);
  api_->vrSetVariable(err, "printer", "Kyocera", 0, 0, 0, 0, 0, 0);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Count("var_name='printer'"), 1);
  EXPECT_EQ(Get("printer", 0, 0, 0), "Kyocera");

  TADOQuery* q = api_->dbGetCursor(err, "select * from _Vesk_Variables_ where 1=0", 1, 1);
  ASSERT_API_OK(*api_, err);
  std::vector<std::string> names;
  for (int i = 0; i < q->FieldCount(); ++i) names.push_back(q->Fields(i).FieldName());
  api_->dbCloseCursor(err, q);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "id_module", "id_product", "id_partner", "id_rab_mesto",
                                             "id_kategoriya", "id_meta_data", "var_name", "var_value"}));
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(VariablesTest, ReadWithoutTheTableGivesEmptyAnd255) {
  int err = 0;
  EXPECT_EQ(api_->vrGetVariable(err, "x", 0, 0, 0, 0, 0, 0), "");
  EXPECT_EQ(err, 255);
}

TEST_F(VariablesTest, EachOfTheSixIdsIsPartOfTheKey) {
  int err = 0;
  for (int which = 0; which <= 6; ++which) {
    int ids[6] = {0, 0, 0, 0, 0, 0};
    if (which > 0) ids[which - 1] = 3;
    api_->vrSetVariable(err, "v", "value" + std::to_string(which), ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
    ASSERT_API_OK(*api_, err);
  }
  EXPECT_EQ(Count("var_name='v'"), 7);
  EXPECT_EQ(api_->vrGetVariable(err, "v", 0, 0, 0, 0, 3, 0), "value5");
  EXPECT_EQ(api_->vrGetVariable(err, "v", 0, 0, 0, 0, 0, 0), "value0");
  EXPECT_EQ(api_->vrGetVariable(err, "v", 3, 3, 0, 0, 0, 0), "");
  EXPECT_API_OK(*api_, err);
}

TEST_F(VariablesTest, QuotesInNamesAndValuesAreKeptAsText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"O'Brien", "it's"},
      {"x' or '1'='1", "''"},
      {"путь", "C:\\Program Files\\Полис"},
  };
  int err = 0;
  for (const auto& [name, value] : cases) {
    api_->vrSetVariable(err, name, value, 0, 0, 0, 0, 0, 0);
    ASSERT_API_OK(*api_, err);
  }
  for (const auto& [name, value] : cases) EXPECT_EQ(Get(name, 0, 0, 0), value) << name;
  EXPECT_EQ(Count("1=1"), 3);
}

TEST_F(VariablesTest, ModuleScopeIsNotTheGlobalScope) {
  int err = -1;
  api_->vrSetVariableCurModule(err, "x", "1");
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Get("x", 0, 0, 0), "");
  EXPECT_EQ(Get("x", 17, 0, 0), "1");
  EXPECT_EQ(api_->vrGetVariableCurModule(err, "x"), "1");
  EXPECT_API_OK(*api_, err);
}

TEST_F(VariablesTest, ProductAndPartnerWrappersUseTheModulesRow) {
  RegisterModule();
  int err = 0;
  api_->vrSetVariableCurProduct(err, "v", "product");
  api_->vrSetVariableCurPartner(err, "v", "partner");
  api_->vrSetVariableCurProductPartner(err, "v", "both");
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Get("v", 0, 5, 0), "product");
  EXPECT_EQ(Get("v", 0, 0, 9), "partner");
  EXPECT_EQ(Get("v", 0, 5, 9), "both");
  EXPECT_EQ(api_->vrGetVariableCurProduct(err, "v"), "product");
  EXPECT_EQ(api_->vrGetVariableCurPartner(err, "v"), "partner");
  EXPECT_EQ(api_->vrGetVariableCurProductPartner(err, "v"), "both");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Count("1=1"), 3);
}

TEST_F(VariablesTest, FailedScopeLookupTouchesNoVariable) {
  int err = 0;
  api_->vrSetVariable(err, "v", "global", 0, 0, 0, 0, 0, 0);
  ASSERT_API_OK(*api_, err);
  // No _vesk_moduli_ table: the lookups fail, and product 0 would be the
  // global scope.
  api_->vrSetVariableCurProduct(err, "v", "wrong");
  EXPECT_EQ(err, 255);
  api_->vrSetVariableCurProductPartner(err, "v", "wrong");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->vrGetVariableCurPartner(err, "v"), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(Get("v", 0, 0, 0), "global");
  EXPECT_EQ(Count("1=1"), 1);
}

TEST_F(VariablesTest, ContextIdsComeFromTheModulesRow) {
  int err = 0;
  api_->dbGetCurrentProductID(err);
  EXPECT_EQ(err, 255);  // no table
  RegisterModule();
  EXPECT_EQ(api_->dbGetCurrentProductID(err), 5);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetCurrentPartnerID(err), 9);
  EXPECT_API_OK(*api_, err);
  auto other = MakeApi(18);
  EXPECT_EQ(other->dbGetCurrentProductID(err), 0);  // no row
  EXPECT_EQ(err, 0);
  EXPECT_EQ(other->dbGetCurrentPartnerID(err), 0);
  EXPECT_EQ(err, 0);
}

TEST_F(VariablesTest, SetFailsCleanlyWhenTheRowCannotBeCreated) {
  Exec("create table _Vesk_Variables_ (id integer,id_module integer,id_product integer,id_partner integer,"
       "id_rab_mesto integer,id_kategoriya integer,id_meta_data integer,var_name varchar(255),"
       "var_value varchar(255))");
  Exec("create trigger refuse before insert on _Vesk_Variables_ begin select raise(abort, 'no'); end");
  int err = 0;
  api_->vrSetVariable(err, "x", "1", 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("vrSetVariable"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(Count("1=1"), 0);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

// Rows that older clients left for one variable: the read takes a written
// one, the oldest; a set writes every row, so all readers agree.
TEST_F(VariablesTest, DuplicatedRowsReadTheSameEverywhere) {
  int err = 0;
  api_->vrSetVariable(err, "v", "first", 0, 0, 0, 0, 0, 0);
  ASSERT_API_OK(*api_, err);
  Exec("update _Vesk_Variables_ set id=4");
  Exec("insert into _Vesk_Variables_ (id,id_module,id_product,id_partner,id_rab_mesto,id_kategoriya,id_meta_data,"
       "var_name,var_value) values (2,0,0,0,0,0,0,'v',null)");
  Exec("insert into _Vesk_Variables_ (id,id_module,id_product,id_partner,id_rab_mesto,id_kategoriya,id_meta_data,"
       "var_name,var_value) values (3,0,0,0,0,0,0,'v','second')");
  EXPECT_EQ(Get("v", 0, 0, 0), "second");
  api_->vrSetVariable(err, "v", "third", 0, 0, 0, 0, 0, 0);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Count("var_name='v' and var_value='third'"), 3);
  EXPECT_EQ(Get("v", 0, 0, 0), "third");
}

}  // namespace
}  // namespace vesk::test
