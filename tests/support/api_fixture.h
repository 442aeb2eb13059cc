#pragma once

#include <memory>
#include <string>

#include "api/Tvesk_api.h"
#include "support/app_dir_fixture.h"
#include "support/test_database.h"

namespace vesk::test {

// The text of sql/host_schema.sql, the host's shared schema.
std::string HostSchemaSql();

// A top-level API object of the newest class on an embedded database file
// "test.db" in the test's own application folder, with a log list; or, where
// Backend() says "PostgreSQL", on a fresh database of the test server.
class ApiTest : public AppDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "Embedded" or "PostgreSQL" (see OnBackends).
  virtual std::string Backend() const { return "Embedded"; }

  // Makes a second API object of the newest class on the same database.
  std::unique_ptr<vesk_api_032> MakeApi(int moduleId = 17, vesk_api_032* parent = nullptr, bool debug = false);
  // Runs a statement that must succeed.
  void Exec(const std::string& sql);
  // Creates the host's shared schema (sql/host_schema.sql) in the database.
  void CreateHostSchema();

  std::string DatabasePath() const;

  TStringList log_;
  std::unique_ptr<vesk_api_032> api_;

 private:
  std::unique_ptr<PgTestDatabase> pg_;
};

// A fixture run once per backend of ApiBackends(): instantiate with
// INSTANTIATE_TEST_SUITE_P(Backends, Name, ::testing::ValuesIn(ApiBackends())).
template <class Base>
class OnBackends : public Base, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string Backend() const override { return this->GetParam(); }
};

// Adds to ApiTest the host's schema and module 10 of product 3 on metadata
// version 12 ("v1"), with the module's own API object (a child of api_).
class ModuleApiTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<vesk_api_032> module_;
};

// Fails with the API object's last message when `err` is not 0.
#define EXPECT_API_OK(api, err) EXPECT_EQ((err), 0) << "last message: " << (api).LastMessage()
#define ASSERT_API_OK(api, err) ASSERT_EQ((err), 0) << "last message: " << (api).LastMessage()

}  // namespace vesk::test
