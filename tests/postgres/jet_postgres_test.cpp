// Jet statements printed for PostgreSQL, run on a real PostgreSQL 15: the
// shared Jet table with the embedded database's expected results, the
// indexes text lookups use, and the installed functions' versions.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/db_error.h"
#include "db/sql/jet_sql.h"
#include "db/sql/postgres_jet_setup.h"
#include "postgres/pg_test_connection.h"
#include "support/api_fixture.h"
#include "support/jet_statement_cases.h"

namespace vesk::test {
namespace {

class JetPostgresTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    pg_ = std::make_unique<PgTestConnection>(database_.database());
    schema_ = std::make_unique<PgTestSchema>(*pg_);
    db::EnsurePostgresJetFunctions(*pg_);
    for (const std::string& sql : JetSetupStatements()) pg_->Execute(Translate(sql));
  }
  void TearDown() override {
    schema_.reset();
    pg_.reset();
    ApiTest::TearDown();
  }

  // As a connection translates: with its columns' declared types.
  std::string Translate(const std::string& sql) {
    return db::TranslateJet(sql, db::JetTarget::Postgres, *schema_)->sql;
  }

  // The Jet statement's first value as the embedded database's test reads it.
  std::string Value(const std::string& sql) {
    std::string translated;
    try {
      translated = Translate(sql);
    } catch (const db::DbError& e) {
      return "<error: " + std::string(e.what()) + ">";
    }
    const PgValue v = pg_->Value(translated);
    return v.ok ? v.text : v.text + " [" + translated + "]";
  }
  bool Run(const std::string& sql) {
    try {
      pg_->Execute(Translate(sql));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  PgTestDatabase database_;
  std::unique_ptr<PgTestConnection> pg_;
  std::unique_ptr<PgTestSchema> schema_;
};

TEST_F(JetPostgresTest, ValuesOfExpressions) {
  int err = 0;
  const std::string access = api_->Internal_Convert_Date_To_SQL(err, "05.03.2024 10:11:12", false);
  ASSERT_API_OK(*api_, err);
  for (const JetCase& c : JetExpressionCases(access)) {
    if (c.notOnPostgres != nullptr) continue;  // the table says why
    if (c.expected.starts_with("<error: ")) EXPECT_TRUE(Value(c.sql).starts_with(c.expected)) << Value(c.sql);
    else EXPECT_EQ(Value(c.sql), c.expected) << c.group << ": " << c.sql;
  }
}

TEST_F(JetPostgresTest, StatementForms) {
  for (const JetStep& s : JetStatementSteps()) {
    if (s.notOnPostgres != nullptr) continue;
    const bool mustFail = s.statement[0] == '!';
    const bool ran = Run(mustFail ? s.statement + 1 : s.statement);
    EXPECT_EQ(ran, !mustFail) << s.group << ": " << s.statement;
    EXPECT_EQ(Value(s.check), s.expected) << s.group << ": " << s.statement << " / " << s.check;
  }
}

// The forms whose printing is made for SQLite alone (a plan of statements,
// its sequence table, rowid) are refused by name rather than printed wrong.
TEST_F(JetPostgresTest, FormsMadeForSqliteAreRefused) {
  const char* statements[] = {
      "TRANSFORM Sum(amount) SELECT person_id FROM orders GROUP BY person_id PIVOT id",
      "alter table person alter column salary long",
      "alter table orders add column n counter(10)",
      "create table stepped (id counter(100, 5), t text(5))",
      "select distinctrow p.name from person p inner join orders o on o.person_id = p.id",
  };
  for (const char* sql : statements) {
    const std::string v = Value(sql);
    EXPECT_TRUE(v.starts_with("<error: Jet SQL: ") && v.ends_with(" is not supported on PostgreSQL>")) << v;
  }
  // On one table every record is a row of its own: nothing to group.
  EXPECT_EQ(Value("select count(*) from (select distinctrow salary from person)"), "5");
}

// A lookup by text, letter case ignored, can use the column's index, and so
// can a prefix LIKE (the planner is told to prefer indexes: the tables are tiny).
TEST_F(JetPostgresTest, TextLookupsUseTheIndex) {
  const struct {
    const char* where;
    const char* index;
  } cases[] = {
      {"name = 'иванов'", "ix_person_name"},
      {"name in ('иванов', 'петров')", "ix_person_name"},
      {"name between 'и' and 'ия'", "ix_person_name"},
      {"code like '77%'", "ix_person_code"},
      {"name like 'ив%'", "ix_person_name"},
  };
  pg_->Execute("SET enable_seqscan = off");
  for (const auto& c : cases) {
    const std::string plan = pg_->Lines(Translate(std::string("explain select * from person where ") + c.where));
    EXPECT_NE(plan.find(c.index), std::string::npos) << c.where << "\n" << plan;
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << c.where << "\n" << plan;
  }
}

// A unique index on a text column ignores letter case (Ё apart from Е), as Jet's does.
TEST_F(JetPostgresTest, UniqueTextIgnoresLetterCase) {
  ASSERT_TRUE(Run("create table uq (t text(10))"));
  ASSERT_TRUE(Run("create unique index ux_uq on uq (t)"));
  EXPECT_TRUE(Run("insert into uq values ('Ёж')"));
  EXPECT_FALSE(Run("insert into uq values ('ёЖ')"));
  EXPECT_TRUE(Run("insert into uq values ('Еж')"));
  EXPECT_EQ(Value("select count(*) from (select distinct t from uq)"), "2");
  EXPECT_EQ(Value("select count(*) from uq where t = 'ЕЖ'"), "1");
}

// The functions install once; an older version is replaced, a newer one kept.
TEST_F(JetPostgresTest, FunctionsInstallOnceAndUpgrade) {
  const int shipped = db::PostgresJetVersion();
  ASSERT_GT(shipped, 0);
  EXPECT_EQ(db::InstalledPostgresJetVersion(*pg_), shipped);
  EXPECT_FALSE(db::EnsurePostgresJetFunctions(*pg_));
  pg_->Execute("CREATE OR REPLACE FUNCTION vesk_jet.version() RETURNS integer LANGUAGE sql AS 'SELECT 0'");
  pg_->Execute("CREATE OR REPLACE FUNCTION vesk_jet.len(v text) RETURNS integer LANGUAGE sql AS 'SELECT -1'");
  EXPECT_TRUE(db::EnsurePostgresJetFunctions(*pg_));
  EXPECT_EQ(db::InstalledPostgresJetVersion(*pg_), shipped);
  EXPECT_EQ(Value("select Len('abc')"), "3");
  pg_->Execute("CREATE OR REPLACE FUNCTION vesk_jet.version() RETURNS integer LANGUAGE sql AS 'SELECT " +
               std::to_string(shipped + 1) + "'");
  EXPECT_FALSE(db::EnsurePostgresJetFunctions(*pg_));
  EXPECT_EQ(db::InstalledPostgresJetVersion(*pg_), shipped + 1);
}

}  // namespace
}  // namespace vesk::test
