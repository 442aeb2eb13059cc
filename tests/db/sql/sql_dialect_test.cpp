#include "db/sql/sql_dialect.h"

#include <gtest/gtest.h>

#include "db/connection_kinds.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

using vesk::db::DialectFor;
using vesk::db::JetTarget;

// Every kind's dialect code chooses an object that reports the same code, and
// the properties that decide which paths the library takes on it.
TEST(SqlDialect, EachCodeChoosesItsDialect) {
  struct {
    int code;
    bool embedded;
    JetTarget jet;
    const char* memo;
    const char* now;
  } cases[] = {
      {vesk::db::kDialectNone, false, JetTarget::None, "image", "GetDate()"},
      {vesk::db::kDialectMsSql, false, JetTarget::None, "image", "GetDate()"},
      {vesk::db::kDialectAccess, true, JetTarget::Sqlite, "memo", "Now()"},
      {vesk::db::kDialectDbf, false, JetTarget::Sqlite, "image", "GetDate()"},
      {vesk::db::kDialectText, false, JetTarget::Sqlite, "image", "GetDate()"},
      {vesk::db::kDialectOracle, false, JetTarget::None, "image", "GetDate()"},
  };
  for (const auto& c : cases) {
    const vesk::db::SqlDialect& d = DialectFor(c.code);
    EXPECT_EQ(d.Code(), c.code);
    EXPECT_EQ(d.EmbeddedFile(), c.embedded) << c.code;
    EXPECT_EQ(d.JetSql(), c.jet) << c.code;
    EXPECT_EQ(d.MemoType(), c.memo) << c.code;
    EXPECT_EQ(d.CurrentDateTime(), c.now) << c.code;
  }
  EXPECT_EQ(DialectFor(99).Code(), vesk::db::kDialectNone);
}

TEST(SqlDialect, QuotingDoublesTheClosingQuote) {
  EXPECT_EQ(DialectFor(vesk::db::kDialectMsSql).QuoteIdentifier("a]b"), "[a]]b]");
  EXPECT_EQ(DialectFor(vesk::db::kDialectOracle).QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

// A quoted name that needs its quotes names the same column on the embedded
// database, and the seconds added to the server's date are seconds.
TEST_F(ApiTest, DialectFormsRunOnTheEmbeddedDatabase) {
  const vesk::db::SqlDialect& d = DialectFor(api_->DbDialect());
  const std::string column = d.QuoteIdentifier("odd name");
  Exec("create table q (" + column + " integer)");
  Exec("insert into q (" + column + ") values (7)");
  int err = 0;
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select " + column + " from q", 0), 7);
  const std::string now(d.CurrentDateTime());
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select Round((" + d.AddSeconds("86400", now) + " - " + now + ") * 24)", 0),
            24);
  EXPECT_API_OK(*api_, err);
}

}  // namespace
}  // namespace vesk::test
