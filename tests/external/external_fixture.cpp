/*
 * Prepares each external-call test on top of ApiTest. It creates the host schema, runs the
 * variables script, makes user 12 current and opens `hosted_`, a second API object connected to
 * the same test.db that sends its requests to the scripted host `host_`. The script runs before
 * SetCurrentUser, which sets a variable. The helpers insert user rows and read one string or
 * integer through `api_`, printing the API's last message when a query fails.
 */
#include "external_fixture.h"

#include "calc/current_user.h"
#include "db/sql/sql_text.h"
#include "schema/internal_tables.h"

namespace vesk::test {

void ExternalTest::SetUp() {
  ApiTest::SetUp();
  CreateHostSchema();
  int err = 0;
  api_->dbExecuteQueryGO(err, vesk::schema::VariablesScript());
  ASSERT_EQ(err, 0) << api_->LastMessage();
  SetCurrentUser("12");
  hosted_ = MakeHostedApi();
}

void ExternalTest::TearDown() {
  // The hosted object and its connection go before the base fixture is torn down.
  hosted_.reset();
  ApiTest::TearDown();
}

std::unique_ptr<vesk_api_032> ExternalTest::MakeHostedApi() {
  auto api = std::make_unique<vesk_api_032>(17, nullptr, false, host_.Callback(), host_.Object(), &log_);
  int err = 0;
  api->BuildConnectionString(err, "Access", "", "", "", "test.db");
  api->dbConnect(err);
  EXPECT_EQ(err, 0) << api->LastMessage();
  return api;
}

void ExternalTest::SetCurrentUser(const std::string& value) {
  int err = 0;
  api_->vrSetVariable(err, std::string(vesk::calc::kCurrentUserVariable), value, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(err, 0) << api_->LastMessage();
}

void ExternalTest::AddUser(int id, const std::string& lnr, const std::string& armAgentId, const std::string& dwr,
                           int deleted) {
  using vesk::db::QuoteText;
  // Numbers go in through to_string; only the three text columns pass through QuoteText.
  Exec("insert into _vesk_polzovateli_ (id,deleted,LNR,ARM_Agent_ID,DWR) values (" + std::to_string(id) + "," +
       std::to_string(deleted) + "," + QuoteText(lnr) + "," + QuoteText(armAgentId) + "," + QuoteText(dwr) + ")");
}

std::string ExternalTest::Text(const std::string& sql) {
  int err = 0;
  std::string value = api_->dbGetStringFromQuery(err, sql, 0);
  // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return void; the
  // value is returned even after a failure.
  EXPECT_EQ(err, 0) << api_->LastMessage();
  return value;
}

int ExternalTest::Int(const std::string& sql) {
  int err = 0;
  const int value = api_->dbGetIntFromQuery(err, sql, 0);
  EXPECT_EQ(err, 0) << api_->LastMessage();
  return value;
}

}  // namespace vesk::test
