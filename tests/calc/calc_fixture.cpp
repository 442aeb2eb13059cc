#include "calc_fixture.h"

#include "calc/current_user.h"
#include "db/sql/sql_text.h"
#include "schema/internal_tables.h"

namespace vesk::test {

void CalcTest::SetUp() {
  ApiTest::SetUp();
  if (IsSkipped()) return;
  CreateHostSchema();
  int err = 0;
  api_->dbExecuteQueryGO(err, vesk::schema::VariablesScript());
  ASSERT_EQ(err, 0) << api_->LastMessage();

  Exec("insert into _vesk_kategorii_ (id,name) values (3,'Авто')");
  Exec("insert into _vesk_kategorii_ (id,name) values (4,'Имущество')");
  Exec("insert into _vesk_produkti_ (id,name,id_kategoriya,deleted) values (7,'Osago',3,0)");
  Exec("insert into _vesk_produkti_ (id,name,id_kategoriya,deleted) values (8,'Kasko',4,0)");
  Exec("insert into _vesk_partneri_ (id,name,deleted) values (5,'Партнёр А',0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,id_partnera,deleted) values (17,7,5,0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,id_partnera,deleted) values (18,8,5,0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,id_partnera,deleted) values (19,7,6,0)");
  Exec("insert into _vesk_rabochee_mesto_ (id,name,prefix) values (0,'Офис на Ленина','ЛН')");
  Exec("insert into vesk_global_raschet_statuses (id,status) values (1,'Новый')");
  Exec("insert into vesk_global_raschet_statuses (id,status) values (2,'Оплачен')");
  Exec("insert into vesk_global_raschet_statuses (id,status) values (3,'Д''Артаньян')");
  SetCurrentUser("12");
  hosted_ = MakeHostedApi();
}

void CalcTest::TearDown() {
  hosted_.reset();
  ApiTest::TearDown();
}

std::unique_ptr<vesk_api_032> CalcTest::MakeHostedApi(int moduleId) {
  auto api = std::make_unique<vesk_api_032>(moduleId, nullptr, false, host_.Callback(), host_.Object(), &log_);
  int err = 0;
  const TestDatabase& d = CurrentTestDatabase();
  api->BuildConnectionString(err, d.kind, d.server, d.user, d.password, d.database);
  EXPECT_EQ(err, 0);
  api->dbConnect(err);
  EXPECT_EQ(err, 0) << api->LastMessage();
  return api;
}

void CalcTest::SetCurrentUser(const std::string& value) {
  const std::string name = db::QuoteText(calc::kCurrentUserVariable);
  Exec("delete from _Vesk_Variables_ where var_name=" + name);
  Exec("insert into _Vesk_Variables_ (id,id_module,id_product,id_partner,id_rab_mesto,id_kategoriya,id_meta_data,"
       "var_name,var_value) values (1,0,0,0,0,0,0," + name + "," + db::QuoteText(value) + ")");
}

int CalcTest::CountRows(const std::string& where) {
  return IntValue("select count(*) from _vesk_calcs_ where " + where);
}

int CalcTest::IntValue(const std::string& sql) {
  int err = 0;
  const int value = api_->dbGetIntFromQuery(err, sql, 0);
  EXPECT_EQ(err, 0) << api_->LastMessage();
  return value;
}

std::string CalcTest::TextValue(const std::string& sql) {
  int err = 0;
  const std::string value = api_->dbGetStringFromQuery(err, sql, 0);
  EXPECT_EQ(err, 0) << api_->LastMessage();
  return value;
}

}  // namespace vesk::test
