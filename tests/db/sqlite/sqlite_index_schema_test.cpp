/*
 * Checks that SqliteIndexColumns gives one row per column of each index made with create index,
 * with its position, uniqueness and table. The rows must be the same through each backend in
 * DbBackends, and the embedded driver must return them from its own IndexColumns.
 */
#include "db/sqlite/sqlite_index_schema.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/connection.h"
#include "db/db_backend_fixture.h"

namespace vesk::test {
namespace {

class SqliteIndexSchemaTest : public DbBackendTest {};

// The same rows through the embedded driver and through ODBC to SQLite.
TEST_P(SqliteIndexSchemaTest, IndexesByNameAndPositionWithoutConstraintIndexes) {
  const std::string t = UniqueTable("idx");
  Exec("create table " + t + " (id integer primary key, code varchar(10) unique, name varchar(20), city varchar(20))");
  Exec("create unique index ux_" + t + " on " + t + " (name, city)");
  Exec("create index ix_" + t + " on " + t + " (city)");
  // The primary key and the unique constraint on code add no rows, so only ix (city) and ux (name,
  // city) remain: 3 rows.
  std::vector<vesk::db::IndexColumnInfo> rows = vesk::db::SqliteIndexColumns(conn_->driver(), t);
  // Sorted because the order of the rows is not relied on. "ix_" sorts before "ux_", and each
  // index's columns follow by ordinal, starting at 1.
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return std::tie(a.index, a.ordinal) < std::tie(b.index, b.ordinal); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].index, "ix_" + t);
  EXPECT_EQ(rows[0].column, "city");
  EXPECT_FALSE(rows[0].unique);
  EXPECT_EQ(rows[1].index, "ux_" + t);
  EXPECT_EQ(rows[1].ordinal, 1);
  EXPECT_EQ(rows[1].column, "name");
  EXPECT_TRUE(rows[1].unique);
  EXPECT_EQ(rows[2].ordinal, 2);
  EXPECT_EQ(rows[2].column, "city");
  EXPECT_EQ(rows[2].table, t);
  EXPECT_FALSE(rows[2].clustered);
  // An unknown table gives an empty list rather than an error.
  EXPECT_TRUE(vesk::db::SqliteIndexColumns(conn_->driver(), "no_such_table").empty());
}

TEST(SqliteDriverIndexSchema, TheEmbeddedDriverAnswersThroughItsInterface) {
  TADOConnection conn("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=:memory:");
  conn.Open();
  conn.Execute("create table t (a integer, b integer)");
  conn.Execute("create index ix_t on t (b, a)");
  const auto rows = conn.driver().IndexColumns("t");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].index, "ix_t");
}

INSTANTIATE_TEST_SUITE_P(Backends, SqliteIndexSchemaTest, ::testing::ValuesIn(DbBackends()), BackendName);

}  // namespace
}  // namespace vesk::test
