// Jet statements through the library's connection: the shared table
// (support/jet_statement_cases.h) on every backend, and what only the
// embedded database shows.

#include <gtest/gtest.h>

#include <string>

#include "db/cursor/query.h"
#include "support/api_fixture.h"
#include "support/jet_statement_cases.h"

namespace vesk::test {
namespace {

class JetStatementsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped()) return;
    for (const std::string& sql : JetSetupStatements()) Exec(sql);
  }

  // The first column of the first row as the cursor's text, "<error: ...>" on failure.
  std::string Value(const std::string& sql) {
    int err = 0;
    const AnsiString v = api_->dbGetStringFromQuery(err, sql, 0);
    return err == 0 ? std::string(v) : "<error: " + std::string(api_->LastMessage()) + ">";
  }
  // The cursor's field names, then its rows: '|' between values, a line a
  // row; "<error: ...>" on failure.
  std::string Table(const std::string& sql) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, sql, 1, 1);
    if (err != 0) return "<error: " + std::string(api_->LastMessage()) + ">";
    std::string out;
    for (int i = 0; i < q->FieldCount(); ++i) out += (i > 0 ? "|" : "") + q->Fields(i).FieldName();
    for (q->First(); !q->Eof(); q->Next()) {
      out += "\n";
      for (int i = 0; i < q->FieldCount(); ++i) out += (i > 0 ? "|" : "") + q->Fields(i).AsString();
    }
    api_->dbCloseCursor(err, q);
    return out;
  }
};

using JetStatementsOnBackends = OnBackends<JetStatementsTest>;
INSTANTIATE_TEST_SUITE_P(Backends, JetStatementsOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_P(JetStatementsOnBackends, ValuesOfExpressions) {
  int err = 0;
  const std::string access = api_->Internal_Convert_Date_To_SQL(err, "05.03.2024 10:11:12", false);
  ASSERT_API_OK(*api_, err);
  const bool postgres = Backend() == "PostgreSQL";
  for (const JetCase& c : JetExpressionCases(access)) {
    if (postgres && c.notOnPostgres != nullptr) continue;  // the table says why
    if (c.expected.starts_with("<error: ")) EXPECT_TRUE(Value(c.sql).starts_with(c.expected)) << Value(c.sql);
    else EXPECT_EQ(Value(c.sql), c.expected) << c.group << ": " << c.sql;
  }
}

TEST_P(JetStatementsOnBackends, StatementForms) {
  const bool postgres = Backend() == "PostgreSQL";
  for (const JetStep& s : JetStatementSteps()) {
    if (postgres && s.notOnPostgres != nullptr) continue;
    int err = 0;
    const bool mustFail = s.statement[0] == '!';
    api_->dbExecuteQuery(err, mustFail ? s.statement + 1 : s.statement);
    if (mustFail) EXPECT_NE(err, 0) << s.group << ": " << s.statement;
    else EXPECT_API_OK(*api_, err) << s.group << ": " << s.statement;
    EXPECT_EQ(Value(s.check), s.expected) << s.group << ": " << s.statement << " / " << s.check;
  }
}

// A table's columns read back as the Jet types they were declared with; a
// make-table query gives its columns the types of their sources.
TEST_P(JetStatementsOnBackends, ColumnsKeepTheirJetTypesThroughTheCursor) {
  Exec("select id, name, born, salary, active, note, Year(born) as y, name & '' as t into made from person");
  // PostgreSQL makes the table with the expressions' own types (no plan
  // types them as SQLite's does).
  constexpr const char* kExpressionTypes = "an integer for Year(), a text of any length for &";
  const struct {
    const char* table;
    const char* field;
    TFieldType type;
    int size;
    const char* notOnPostgres = nullptr;
  } expected[] = {
      {"person", "id", TFieldType::ftAutoInc, 0},    {"person", "name", TFieldType::ftString, 50},
      {"person", "born", TFieldType::ftDateTime, 0}, {"person", "salary", TFieldType::ftCurrency, 0},
      {"person", "active", TFieldType::ftBoolean, 0}, {"person", "note", TFieldType::ftMemo, 0},
      {"made", "id", TFieldType::ftInteger, 0},      {"made", "name", TFieldType::ftString, 50},
      {"made", "born", TFieldType::ftDateTime, 0},   {"made", "salary", TFieldType::ftCurrency, 0},
      {"made", "active", TFieldType::ftBoolean, 0},  {"made", "note", TFieldType::ftMemo, 0},
      {"made", "y", TFieldType::ftFloat, 0, kExpressionTypes},
      {"made", "t", TFieldType::ftString, 255, kExpressionTypes},
  };
  for (const auto& e : expected) {
    if (Backend() == "PostgreSQL" && e.notOnPostgres != nullptr) continue;
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, std::string("select * from ") + e.table, 1, 1);
    ASSERT_API_OK(*api_, err);
    EXPECT_EQ(q->FieldByName(e.field).DataType(), e.type) << e.table << "." << e.field;
    if (e.size > 0) {
      EXPECT_EQ(q->FieldByName(e.field).Size(), e.size) << e.table << "." << e.field;
    }
    if (std::string_view(e.field) == "active") {
      EXPECT_TRUE(q->FieldByName("active").AsBoolean());
    }
    if (std::string_view(e.field) == "note") {  // a memo keeps text that looks like a number
      EXPECT_EQ(q->FieldByName("note").AsString(), "00123");
    }
    api_->dbCloseCursor(err, q);
  }
  EXPECT_EQ(Value("select count(*) from made where name = 'ИВАНОВА' and t = 'иванова'"), "1");
}

// @@IDENTITY is each connection's own last counter value, whatever the other
// connection inserted since.
TEST_P(JetStatementsOnBackends, IdentityIsTheConnectionsOwn) {
  std::unique_ptr<vesk_api_032> other = MakeApi();
  int err = 0;
  api_->dbExecuteQuery(err, "insert into person (name) values ('first')");
  ASSERT_API_OK(*api_, err);
  other->dbExecuteQuery(err, "insert into person (name) values ('second')");
  ASSERT_API_OK(*other, err);
  EXPECT_EQ(Value("select @@IDENTITY"), "6");
  EXPECT_EQ(other->dbGetStringFromQuery(err, "select @@identity", 0), "7");
  EXPECT_EQ(Value("select name from person where id = @@IDENTITY"), "first");
}

// A crosstab: one column per pivot value, ascending or in the IN list's
// order, named by the value's text; a cell without rows is Null. The columns
// follow the data as it changes.
TEST_F(JetStatementsTest, CrosstabColumnsComeFromThePivotValues) {
  Exec("create table sales (region text(10), d datetime, amount currency)");
  Exec("insert into sales values ('north', #1/15/2023#, 10), ('north', #2/10/2023#, 5), ('North', #2/20/2023#, 7), "
       "('south', #1/5/2023#, 3), ('south', #3/1/2023#, 4)");
  const struct {
    const char* insert;  // run first, when not null
    const char* sql;
    const char* expected;
  } cases[] = {
      {nullptr, "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Format(d, 'yyyy-mm')",
       "region|2023-01|2023-02|2023-03\nnorth|10|12|\nsouth|3||4"},
      {nullptr, "TRANSFORM Count(*) SELECT region FROM sales GROUP BY region ORDER BY region DESC "
                "PIVOT Year(d) IN (2024, 2023)",
       "region|2024|2023\nsouth||2\nnorth||3"},
      {nullptr, "TRANSFORM Max(amount) SELECT region, Count(*) AS n FROM sales WHERE d < #2/1/2023# "
                "GROUP BY region PIVOT d",
       "region|n|05.01.2023|15.01.2023\nnorth|1||10\nsouth|1|3|"},
      {"insert into sales values ('south', #4/2/2023#, 1)",
       "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Month(d)",
       "region|1|2|3|4\nnorth|10|12||\nsouth|3||4|1"},
      {"insert into sales values ('east', Null, 2)",
       "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Month(d)",
       "region|<>|1|2|3|4\neast|2||||\nnorth||10|12||\nsouth||3||4|1"},
  };
  for (const auto& c : cases) {
    if (c.insert) Exec(c.insert);
    EXPECT_EQ(Table(c.sql), c.expected) << c.sql;
  }
}

// ALTER COLUMN makes the table anew: its indexes, the other columns' rules
// and its counter stay; a value that does not fit names its row and leaves
// the table as it was.
TEST_F(JetStatementsTest, AlterColumnKeepsTheTableOrChangesNothing) {
  int err = 0;
  api_->dbExecuteQuery(err, "alter table person alter column code double");
  ASSERT_API_OK(*api_, err);
  const std::string indexes = Table("pragma index_list(person)");
  EXPECT_NE(indexes.find("ix_person_code"), std::string::npos) << indexes;
  EXPECT_NE(indexes.find("ix_person_name"), std::string::npos) << indexes;
  const std::string plan = Table("explain query plan select * from person where code = 7700000000000");
  EXPECT_NE(plan.find("INDEX ix_person_code"), std::string::npos) << plan;
  EXPECT_EQ(Value("select count(*) from person where name = 'ИВАНОВ'"), "1");  // still without regard to case
  api_->dbExecuteQuery(err, "insert into person (name) values ('Новиков')");
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Value("select @@IDENTITY"), "6");

  const std::string before = Table("select * from person order by id");
  api_->dbExecuteQuery(err, "alter table person alter column born text(5)");  // '15.03.1980' is longer
  EXPECT_NE(err, 0);
  const std::string message(api_->LastMessage());
  EXPECT_NE(message.find("row 1 (id = 1)"), std::string::npos) << message;
  EXPECT_EQ(Table("select * from person order by id"), before);
  TADOQuery* q = api_->dbGetCursor(err, "select born from person", 1, 1);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(q->FieldByName("born").DataType(), TFieldType::ftDateTime);
  api_->dbCloseCursor(err, q);
  EXPECT_EQ(Value("select count(*) from person"), "6");
}

// A lookup by text uses the column's index although it ignores letter case,
// and so does a prefix LIKE.
TEST_F(JetStatementsTest, TextLookupsUseTheIndex) {
  const struct {
    const char* where;
    const char* index;
  } cases[] = {
      {"name = 'иванов'", "ix_person_name"},
      {"name in ('иванов', 'петров')", "ix_person_name"},
      {"code like '77%'", "ix_person_code"},
      {"name like 'ив%'", "ix_person_name"},
  };
  for (const auto& c : cases) {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, std::string("explain query plan select * from person where ") + c.where,
                                     1, 1);
    ASSERT_API_OK(*api_, err);
    std::string plan;
    for (q->First(); !q->Eof(); q->Next()) plan += q->Fields(q->FieldCount() - 1).AsString() + "\n";
    api_->dbCloseCursor(err, q);
    EXPECT_NE(plan.find(std::string("INDEX ") + c.index), std::string::npos) << c.where << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN person"), std::string::npos) << c.where << "\n" << plan;
  }
}

}  // namespace
}  // namespace vesk::test
