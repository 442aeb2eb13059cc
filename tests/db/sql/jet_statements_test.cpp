// Jet statements on the embedded database: the shared table
// (support/jet_statement_cases.h) and what only the embedded database shows.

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
    for (const std::string& sql : JetSetupStatements()) Exec(sql);
  }

  // The first column of the first row as the cursor's text, "<error: ...>" on failure.
  std::string Value(const std::string& sql) {
    int err = 0;
    const AnsiString v = api_->dbGetStringFromQuery(err, sql, 0);
    return err == 0 ? std::string(v) : "<error: " + std::string(api_->LastMessage()) + ">";
  }
};

TEST_F(JetStatementsTest, ValuesOfExpressions) {
  int err = 0;
  const std::string access = api_->Internal_Convert_Date_To_SQL(err, "05.03.2024 10:11:12", false);
  ASSERT_API_OK(*api_, err);
  for (const JetCase& c : JetExpressionCases(access)) {
    if (c.expected.starts_with("<error: ")) EXPECT_TRUE(Value(c.sql).starts_with(c.expected)) << Value(c.sql);
    else EXPECT_EQ(Value(c.sql), c.expected) << c.group << ": " << c.sql;
  }
}

TEST_F(JetStatementsTest, StatementForms) {
  for (const JetStep& s : JetStatementSteps()) {
    int err = 0;
    const bool mustFail = s.statement[0] == '!';
    api_->dbExecuteQuery(err, mustFail ? s.statement + 1 : s.statement);
    if (mustFail) EXPECT_NE(err, 0) << s.group << ": " << s.statement;
    else EXPECT_API_OK(*api_, err) << s.group << ": " << s.statement;
    EXPECT_EQ(Value(s.check), s.expected) << s.group << ": " << s.statement << " / " << s.check;
  }
}

TEST_F(JetStatementsTest, ColumnsKeepTheirJetTypesThroughTheCursor) {
  int err = 0;
  TADOQuery* q = api_->dbGetCursor(err, "select id, name, born, salary, active, note from person", 1, 1);
  ASSERT_API_OK(*api_, err);
  const struct {
    const char* field;
    TFieldType type;
  } expected[] = {{"id", TFieldType::ftAutoInc},       {"name", TFieldType::ftString},
                  {"born", TFieldType::ftDateTime},    {"salary", TFieldType::ftCurrency},
                  {"active", TFieldType::ftBoolean},   {"note", TFieldType::ftMemo}};
  for (const auto& e : expected)
    EXPECT_EQ(q->FieldByName(e.field).DataType(), e.type) << e.field;
  EXPECT_EQ(q->FieldByName("name").Size(), 50);
  EXPECT_TRUE(q->FieldByName("active").AsBoolean());
  EXPECT_EQ(q->FieldByName("note").AsString(), "00123");  // a memo keeps text that looks like a number
  api_->dbCloseCursor(err, q);
}

// @@IDENTITY is each connection's own last counter value, whatever the other
// connection inserted since.
TEST_F(JetStatementsTest, IdentityIsTheConnectionsOwn) {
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
