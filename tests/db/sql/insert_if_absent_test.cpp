/*
 * Checks the SQL text that InsertIfAbsentSql builds for each dialect. Each form is an insert from
 * a select guarded by a not-exists subquery; Oracle's form adds from dual and MS SQL's puts a lock
 * hint in the subquery. The test also checks the separate lock statement the PostgreSQL dialect
 * returns, then runs the built statement twice on the fixture's own backend.
 */
#include <gtest/gtest.h>

#include "db/connection_kinds.h"
#include "db/sql/insert_if_absent.h"
#include "db/sql/sql_dialect.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

using vesk::db::InsertIfAbsentSql;

TEST(InsertIfAbsent, FormPerDialect) {
  struct {
    int dialect;
    const char* sql;
  } cases[] = {
      {vesk::db::kDialectAccess, "insert into t (a,b) select 1,'x' where not exists (select * from t where a=1)"},
      {vesk::db::kDialectMsSql,
       "insert into t (a,b) select 1,'x' where not exists (select * from t with (updlock,holdlock) where a=1)"},
      {vesk::db::kDialectOracle,
       "insert into t (a,b) select 1,'x' from dual where not exists (select * from t where a=1)"},
      {vesk::db::kDialectPostgres, "insert into t (a,b) select 1,'x' where not exists (select * from t where a=1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(InsertIfAbsentSql(c.dialect, "t", "a,b", "1,'x'", "a=1"), c.sql);
  // PostgreSQL reads with the snapshot of the statement's start: the lock
  // comes in a statement before the insert.
  EXPECT_EQ(vesk::db::DialectFor(vesk::db::kDialectPostgres).InsertIfAbsentLock("_Vesk_Variables_"),
            "select pg_advisory_xact_lock(hashtext('_vesk_variables_'))");
  // MS SQL gets an empty lock statement, since its lock hint already sits inside the subquery of
  // the insert itself.
  EXPECT_EQ(vesk::db::DialectFor(vesk::db::kDialectMsSql).InsertIfAbsentLock("t"), "");
}

// The first run finds no row with a=1 and inserts one; the second finds it and inserts none, so
// the counts returned are expected to be 1 and then 0.
TEST_F(ApiTest, InsertIfAbsentAddsTheRowOnce) {
  Exec("create table t (a integer, b varchar(10))");
  const std::string sql = InsertIfAbsentSql(api_->DbDialect(), "t", "a,b", "1,'x'", "a=1");
  int err = 0;
  EXPECT_EQ(api_->dbExecuteQuery(err, sql), 1);
  EXPECT_EQ(api_->dbExecuteQuery(err, sql), 0);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from t", 0), 1);
}

}  // namespace
}  // namespace vesk::test
