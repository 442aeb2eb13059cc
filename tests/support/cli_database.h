#pragma once

// The database a test runs the tool on, by backend: "Embedded", the
// application folder's own file, or "PostgreSQL", a fresh database of the
// test server. Its options go in front of the command's own words; the
// password reaches every process the test starts through VESK_DB_PASSWORD.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/app_dir_fixture.h"
#include "support/cli_runner.h"
#include "support/scoped_env.h"
#include "support/test_database.h"

namespace vesk::test {

class CliDatabase {
 public:
  explicit CliDatabase(const std::string& backend) {
    if (backend != "PostgreSQL") return;
    pg_ = std::make_unique<PgTestDatabase>();
    const TestDatabase& d = pg_->database();
    password_.emplace("VESK_DB_PASSWORD", d.password);
    options_ = "--kind PostgreSQL --server '" + d.server + "' --user " + d.user + " --database " + d.database + " ";
  }
  // "" for the embedded file.
  const std::string& Options() const { return options_; }
  // Shell text with the options after every VESK (the tool's stand-in of
  // RunVeskTogether).
  std::string InCommand(std::string command) const {
    for (std::size_t at = 0; (at = command.find("VESK", at)) != std::string::npos; at += 5 + options_.size())
      command.insert(at + 4, " " + options_);
    return command;
  }

 private:
  std::unique_ptr<PgTestDatabase> pg_;
  std::optional<ScopedEnv> password_;
  std::string options_;
};

// The tool's tests on the database of Backend(), "Embedded" unless the test
// runs OnBackends.
class CliDatabaseTest : public AppDirTest {
 protected:
  void SetUp() override {
    if (Backend() == "PostgreSQL" && !PgSocketFolder()) GTEST_SKIP() << "no PostgreSQL test server";
    AppDirTest::SetUp();
    db_ = std::make_unique<CliDatabase>(Backend());
  }
  void TearDown() override {
    db_.reset();
    AppDirTest::TearDown();
  }
  virtual std::string Backend() const { return "Embedded"; }

  // The tool with `args` on the test's database.
  CliRun Vesk(const std::string& args) { return RunVesk(appDir(), db_->Options() + args); }
  void Ok(const std::string& args) {
    const CliRun run = Vesk(args);
    ASSERT_EQ(run.exit, 0) << args << "\n" << run.out;
  }

  std::unique_ptr<CliDatabase> db_;
};

}  // namespace vesk::test
