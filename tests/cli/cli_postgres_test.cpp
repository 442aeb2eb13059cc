// The tool on the PostgreSQL kind: the demonstration's database moved to the
// run's throwaway server, and commands run there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/test_database.h"

namespace vesk::test {
namespace {

// The number an output begins with; -1 when it begins otherwise.
int FirstNumber(const std::string& out) {
  try {
    return std::stoi(out);
  } catch (const std::exception&) {
    return -1;
  }
}

class CliPostgresTest : public CliTest {
 protected:
  void SetUp() override {
    if (!PgSocketFolder()) GTEST_SKIP() << "no PostgreSQL test server (VESK_TEST_PG_SOCKET)";
    CliTest::SetUp();
    pg_ = std::make_unique<PgTestDatabase>();
  }
  void TearDown() override {
    pg_.reset();
    CliTest::TearDown();
  }
  // The options that name the test database.
  std::string Server() const {
    const TestDatabase& d = pg_->database();
    return "--server '" + d.server + "' --user " + d.user + " --database " + d.database;
  }
  std::string Password() const { return "VESK_DB_PASSWORD=" + pg_->database().password; }

  std::unique_ptr<PgTestDatabase> pg_;
};

TEST_F(CliPostgresTest, DemoDatabaseMigratesWithMatchingChecksumsAndWorksThere) {
  ASSERT_EQ(Vesk("demo demo").exit, 0);
  const std::string source = "--app-dir demo --db workstation.db ";
  ASSERT_EQ(Vesk(source + "gen next demo_probe").exit, 0);  // made, with a notice
  const CliRun next = Vesk(source + "gen next demo_probe");
  ASSERT_EQ(next.exit, 0) << next.out;

  const CliRun moved = Vesk(source + Server() + " migrate --to-kind PostgreSQL", Password());
  ASSERT_EQ(moved.exit, 0) << moved.out;
  for (const char* table : {"_Vesk_Generators_", "_Vesk_File_Store_", "_vesk_calcs_", "_Vesk_Variables_"})
    EXPECT_NE(moved.out.find(table), std::string::npos) << table << "\n" << moved.out;
  EXPECT_EQ(moved.out.find("differs"), std::string::npos) << moved.out;

  // A second run finds the tables filled and refuses, unless told to replace.
  const CliRun again = Vesk(source + Server() + " migrate --to-kind PostgreSQL", Password());
  EXPECT_NE(again.exit, 0);
  EXPECT_NE(again.out.find("--replace"), std::string::npos) << again.out;
  const CliRun replaced = Vesk(source + Server() + " migrate --to-kind PostgreSQL --replace", Password());
  EXPECT_EQ(replaced.exit, 0) << replaced.out;

  // The generators go on where they were.
  const CliRun drawn = Vesk("--kind PostgreSQL " + Server() + " gen next demo_probe", Password());
  ASSERT_EQ(drawn.exit, 0) << drawn.out;
  EXPECT_EQ(FirstNumber(drawn.out), FirstNumber(next.out) + 1) << next.out << drawn.out;
  const CliRun files = Vesk("--kind PostgreSQL " + Server() + " file ls", Password());
  EXPECT_EQ(files.exit, 0) << files.out;
}

// The results of the demonstration's steps without their times.
std::vector<std::string> StepResults(const std::string& out) {
  std::vector<std::string> results;
  for (std::size_t at = 0; (at = out.find("    -> ", at)) != std::string::npos;) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at + 7, end - at - 7);
    results.push_back(line.substr(0, line.rfind("  (")));
    at = end;
  }
  return results;
}

// The demonstration tells the same story on the server as on the embedded
// file, but for where the database is and the enciphered text (its vector
// is random); a second run refuses the filled database.
TEST_F(CliPostgresTest, DemoRunsOnTheServerAsOnTheEmbeddedFile) {
  const CliRun embedded = Vesk("demo embedded");
  ASSERT_EQ(embedded.exit, 0) << embedded.out;
  const CliRun server = Vesk("--kind PostgreSQL " + Server() + " demo server", Password());
  ASSERT_EQ(server.exit, 0) << server.out;
  std::vector<std::string> expected = StepResults(embedded.out), got = StepResults(server.out);
  ASSERT_EQ(got.size(), 10u) << server.out;
  ASSERT_EQ(expected.size(), 10u) << embedded.out;
  EXPECT_EQ(got[0], "PostgreSQL database " + pg_->database().database);
  for (auto* results : {&expected, &got}) {
    (*results)[0].clear();
    (*results)[7] = (*results)[7].substr((*results)[7].find(" -> "));
  }
  EXPECT_EQ(got, expected) << server.out;

  const CliRun again = Vesk("--kind PostgreSQL " + Server() + " demo server", Password());
  EXPECT_EQ(again.exit, 1);
  EXPECT_NE(again.out.find("already holds a workstation database"), std::string::npos) << again.out;
}

TEST_F(CliPostgresTest, InitMakesAWorkstationDatabaseOnTheServer) {
  const CliRun made = Vesk("--kind PostgreSQL " + Server() + " init", Password());
  ASSERT_EQ(made.exit, 0) << made.out;
  EXPECT_NE(made.out.find("the host's shared schema and the library's tables"), std::string::npos) << made.out;
  const CliRun again = Vesk("--kind PostgreSQL " + Server() + " init", Password());
  EXPECT_NE(again.out.find("already a workstation database"), std::string::npos) << again.out;
  const CliRun var = Vesk("--kind PostgreSQL " + Server() + " var set printer 'HP 1'", Password());
  EXPECT_EQ(var.exit, 0) << var.out;
  const CliRun read = Vesk("--kind PostgreSQL " + Server() + " var get printer", Password());
  EXPECT_NE(read.out.find("HP 1"), std::string::npos) << read.out;

  // A module's statement is Jet SQL: a named parameter used twice, declared
  // in another order than it is used, and Jet's text comparison.
  const CliRun jet = Vesk("--kind PostgreSQL " + Server() +
                              " --format csv sql \"PARAMETERS [n] Long, [a] Text(10); "
                              "select [a] & '-' & [n] & '-' & [a] as x, IIf([a] = 'ЁЛКА', True, False) as same\" "
                              "--param a=ёлка --param n=2",
                          Password());
  EXPECT_NE(jet.out.find("x,same\nёлка-2-ёлка,-1\n"), std::string::npos) << jet.out;
}

}  // namespace
}  // namespace vesk::test
