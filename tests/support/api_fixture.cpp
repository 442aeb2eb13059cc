#include "support/api_fixture.h"

#include <fstream>
#include <sstream>

namespace vesk::test {

void ApiTest::SetUp() {
  AppDirTest::SetUp();
  std::filesystem::create_directories(appDir() / "system");
  CurrentTestDatabase() = {};
  if (Backend() == "PostgreSQL") {
    if (!PgSocketFolder()) GTEST_SKIP() << "no PostgreSQL test server (VESK_TEST_PG_SOCKET)";
    pg_ = std::make_unique<PgTestDatabase>();
    CurrentTestDatabase() = pg_->database();
  }
  api_ = MakeApi();
}

void ApiTest::TearDown() {
  api_.reset();
  pg_.reset();
  CurrentTestDatabase() = {};
  AppDirTest::TearDown();
}

std::unique_ptr<vesk_api_032> ApiTest::MakeApi(int moduleId, vesk_api_032* parent, bool debug) {
  auto api = std::make_unique<vesk_api_032>(moduleId, parent, debug, HostCallback(), nullptr, &log_);
  if (parent == nullptr) {
    int err = 0;
    const TestDatabase& d = CurrentTestDatabase();
    api->BuildConnectionString(err, d.kind, d.server, d.user, d.password, d.database);
    EXPECT_EQ(err, 0);
    api->dbConnect(err);
    EXPECT_EQ(err, 0) << api->LastMessage();
  }
  return api;
}

void ApiTest::Exec(const std::string& sql) {
  int err = 0;
  api_->dbExecuteQuery(err, sql);
  ASSERT_EQ(err, 0) << api_->LastMessage();
}

std::string HostSchemaSql() {
  std::ifstream in(std::string(VESK_SOURCE_DIR) + "/sql/host_schema.sql", std::ios::binary);
  EXPECT_TRUE(in) << "cannot open sql/host_schema.sql";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ApiTest::CreateHostSchema() {
  int err = 0;
  api_->dbExecuteQueryGO(err, HostSchemaSql());
  ASSERT_EQ(err, 0) << api_->LastMessage();
}

std::string ApiTest::DatabasePath() const { return (appDir() / "system" / "test.db").string(); }

void ModuleApiTest::SetUp() {
  ApiTest::SetUp();
  CreateHostSchema();
  Exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (12,'v1',3,0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data) values (10,3,'v1')");
  module_ = MakeApi(10, api_.get());
}

void ModuleApiTest::TearDown() {
  module_.reset();
  ApiTest::TearDown();
}

}  // namespace vesk::test
