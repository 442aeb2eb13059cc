// The declared Jet types the translation reads from a connection's schema,
// and how a change of definitions reaches the statements translated before.

#include "db/sql/jet_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "db/cursor/result_set.h"
#include "db/sql/jet_sql.h"
#include "db/sqlite/sqlite_driver.h"
#include "db/sqlite/sqlite_jet_schema.h"
#include "support/app_dir_fixture.h"

namespace vesk::db {
namespace {

using jet::ValueType;

class JetSchemaTest : public test::AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    driver_ = std::make_unique<SqliteDriver>(SqliteOptions{(appDir() / "s.db").string()});
  }
  void TearDown() override {
    driver_.reset();
    AppDirTest::TearDown();
  }
  void Exec(const std::string& sql) { driver_->Prepare(sql)->Execute(); }
  std::string Value(const std::string& sql) {
    ResultSet rs;
    driver_->Prepare(sql)->FetchAll(rs);
    return rs.RowCount() == 0 ? "<none>" : rs.Value(0, 0).AsString();
  }

  std::unique_ptr<SqliteDriver> driver_;
};

TEST_F(JetSchemaTest, JetDefinitionsKeepTypesTheBinderTellsApart) {
  Exec("create table t (id counter primary key, name text(50), note memo, price currency, born datetime, "
       "d date, active yesno, flag bit, pic longbinary, raw binary(8), n long, b byte, f double, x numeric(10, 2), "
       "g guid)");
  Exec("create view v as select name, price * 2 as twice, born from t");
  SqliteJetSchema schema(driver_->handle());
  const struct {
    const char* table;
    const char* column;
    ValueType type;
  } cases[] = {
      {"t", "id", ValueType::Number},       {"t", "name", ValueType::Text},     {"t", "note", ValueType::Text},
      {"t", "price", ValueType::Currency},  {"t", "born", ValueType::Date},     {"t", "d", ValueType::Date},
      {"t", "active", ValueType::YesNo},    {"t", "flag", ValueType::YesNo},    {"t", "pic", ValueType::Binary},
      {"t", "raw", ValueType::Binary},      {"t", "n", ValueType::Number},      {"t", "b", ValueType::Number},
      {"t", "f", ValueType::Number},        {"t", "x", ValueType::Number},      {"t", "g", ValueType::Unknown},
      {"T", "NAME", ValueType::Text},       {"v", "name", ValueType::Text},     {"v", "born", ValueType::Date},
      {"v", "twice", ValueType::Unknown},
  };
  for (const auto& c : cases) {
    const jet::SchemaTable* table = schema.Table(c.table);
    ASSERT_NE(table, nullptr) << c.table;
    const jet::SchemaColumn* column = table->Find(c.column);
    ASSERT_NE(column, nullptr) << c.table << "." << c.column;
    EXPECT_EQ(column->type, c.type) << c.table << "." << c.column;
  }
  EXPECT_EQ(schema.Table("no_such_table"), nullptr);
  EXPECT_EQ(schema.Table("t")->Find("no_such_column"), nullptr);
  // A counter's own step is kept with the table; the engine's step of 1 is no news.
  Exec("create table stepped (id counter(5, 3), v text(5))");
  EXPECT_EQ(schema.Table("STEPPED")->counter, "id");
  EXPECT_EQ(schema.Table("stepped")->counterStep, 3);
  EXPECT_EQ(schema.Table("t")->counter, "");
  EXPECT_EQ(schema.Table("t")->counterStep, 1);
}

// A translation names the tables it read with their signatures; a cached
// one is used again only while they hold.
TEST_F(JetSchemaTest, TheTranslationFollowsTheTypesOfItsTables) {
  Exec("create table sums (a long, b long)");
  SqliteJetSchema schema(driver_->handle());
  EXPECT_FALSE(schema.Changed());  // the first look only notes the schema version
  const std::string sql = "select a + b from sums";
  EXPECT_EQ(TranslateJetSql(sql), "SELECT jet_add(`a`, `b`) AS `a + b` FROM `sums`");
  const auto typed = TranslateJet(sql, JetTarget::Sqlite, schema);
  EXPECT_EQ(typed->sql, "SELECT (`a` + `b`) AS `a + b` FROM `sums`");
  ASSERT_EQ(typed->tablesRead.size(), 1u);
  EXPECT_EQ(typed->tablesRead[0].table, "sums");
  EXPECT_EQ(TranslateJet(sql, JetTarget::Sqlite, schema).get(), typed.get());

  Exec("drop table sums");
  Exec("create table sums (a text(5), b text(5))");
  EXPECT_TRUE(schema.Changed());
  EXPECT_FALSE(schema.Changed());
  EXPECT_EQ(TranslateJet(sql, JetTarget::Sqlite, schema)->sql, "SELECT (`a` || `b`) AS `a + b` FROM `sums`");
}

// Columns are found through aliases, in the query around a subquery, and in
// the table a data change names.
TEST_F(JetSchemaTest, ColumnsAreFoundWhereTheStatementNamesThem) {
  Exec("create table p (id long, name text(20), price currency)");
  Exec("create table q (id long, amount double)");
  SqliteJetSchema schema(driver_->handle());
  const struct {
    const char* sql;
    const char* sqlite;
  } cases[] = {
      {"select x.id + y.amount from p as x, q y",
       "SELECT (`x`.`id` + `y`.`amount`) AS `x.id + y.amount` FROM `p` AS `x`, `q` AS `y`"},
      {"select name + price from p", "SELECT (`name` + `price`) AS `name + price` FROM `p`"},
      {"select (select max(amount) from q where q.id = p.id) + id from p",
       "SELECT ((SELECT max(`amount`) AS `max(amount)` FROM `q` WHERE (`q`.`id` = `p`.`id`)) + `id`) "
       "AS `(select max(amount) from q where q.id = p.id) + id` FROM `p`"},
      {"update p set price = price + id", "UPDATE `p` SET `price` = (`price` + `id`)"},
      {"select nosuch + id from p", "SELECT (`nosuch` + `id`) AS `nosuch + id` FROM `p`"},
      {"select x + y from unknown_table", "SELECT jet_add(`x`, `y`) AS `x + y` FROM `unknown_table`"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateJet(c.sql, JetTarget::Sqlite, schema)->sql, c.sqlite) << c.sql;
}

// A statement the connection keeps prepared is translated again once the
// definitions of its table change (here '+' of numbers becomes '+' of texts).
TEST_F(JetSchemaTest, KeptStatementsAreTranslatedAgainAfterADefinitionChanges) {
  Exec("create table kept (a long, b long)");
  Exec("insert into kept values (1, 2)");
  EXPECT_EQ(Value("select a + b from kept"), "3");
  Exec("drop table kept");
  Exec("create table kept (a text(5), b text(5))");
  Exec("insert into kept values ('1', '2')");
  EXPECT_EQ(Value("select a + b from kept"), "12");
}

// A bound text compares without regard to case, as a literal does, also on a
// column whose table was made without the case-blind collation (older files,
// other workstations' tools).
TEST_F(JetSchemaTest, BoundTextsIgnoreCaseOnColumnsWithoutTheCollation) {
  ASSERT_EQ(sqlite3_exec(driver_->handle(), "create table plain (name varchar(50))", nullptr, nullptr, nullptr),
            SQLITE_OK);
  Exec("insert into plain (name) values ('Москва')");
  for (const char* sql : {"select count(*) from plain where name = ?", "select count(*) from plain where ? = name",
                          "select count(*) from plain where name <> ?"}) {
    auto statement = driver_->Prepare(sql);
    statement->Bind(1, Variant("МОСКВА"));
    ResultSet rs;
    statement->FetchAll(rs);
    EXPECT_EQ(rs.Value(0, 0).AsString(), std::string_view(sql).find("<>") == std::string_view::npos ? "1" : "0")
        << sql;
  }
}

// A LIKE on a prefix that starts like a number also searches the numbers,
// which sort before all texts, unless the column turns everything it keeps
// into text: there the index range alone serves.
TEST_F(JetSchemaTest, APrefixLikeSearchesNumbersOnlyWhereTheColumnCanHoldThem) {
  ASSERT_EQ(sqlite3_exec(driver_->handle(), "create table codes (code varchar(13), loose memo)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  Exec("insert into codes values (7700000000000, 770)");  // stored as '7700000000000' and as 770
  Exec("insert into codes values ('7800000000000', '78')");
  SqliteJetSchema schema(driver_->handle());
  const std::string onText = TranslateJet("select code from codes where code like '77%'", JetTarget::Sqlite, schema)->sql;
  EXPECT_EQ(onText.find("< ''"), std::string::npos) << onText;
  const std::string onLoose =
      TranslateJet("select code from codes where loose like '77%'", JetTarget::Sqlite, schema)->sql;
  EXPECT_NE(onLoose.find("< ''"), std::string::npos) << onLoose;
  EXPECT_EQ(Value("select count(*) from codes where code like '77%'"), "1");
  EXPECT_EQ(Value("select count(*) from codes where loose like '77%'"), "1");
  EXPECT_EQ(Value("select count(*) from codes where code like '7%'"), "2");
}

// A crosstab reads its pivot's values once while the file is unchanged: the
// query made for them is used again.
TEST_F(JetSchemaTest, ACrosstabReadsItsPivotValuesOncePerChangeOfTheFile) {
  Exec("create table s (g text(5), p long, v long)");
  Exec("insert into s values ('a', 1, 10), ('a', 2, 20), ('b', 2, 5)");
  int distinctReads = 0;
  sqlite3_trace_v2(
      driver_->handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* count, void*, void* text) {
        if (std::string_view(static_cast<const char*>(text)).starts_with("SELECT DISTINCT")) ++*static_cast<int*>(count);
        return 0;
      },
      &distinctReads);
  const std::string crosstab = "TRANSFORM Sum(v) SELECT g FROM s GROUP BY g PIVOT p";
  ResultSet rs;
  for (int run = 0; run < 3; ++run) driver_->Prepare(crosstab)->FetchAll(rs);
  EXPECT_EQ(distinctReads, 1);
  EXPECT_EQ(rs.columns.size(), 3u);
  Exec("insert into s values ('b', 3, 1)");
  driver_->Prepare(crosstab)->FetchAll(rs);
  EXPECT_EQ(distinctReads, 2);
  EXPECT_EQ(rs.columns.size(), 4u);
  sqlite3_trace_v2(driver_->handle(), 0, nullptr, nullptr);
}

}  // namespace
}  // namespace vesk::db
