#include <gtest/gtest.h>

#include "db/sql/postgres_plain_sql.h"

namespace vesk::test {
namespace {

TEST(PostgresPlainSql, NamesAndTypesTakePostgresForm) {
  struct {
    const char* sql;
    const char* expected;
  } cases[] = {
      // Bracketed and non-ASCII names in lower case, quoted; ASCII names as written.
      {"select [Table_name],Start from _Vesk_Generators_ where [ID]=?",
       "select \"table_name\",Start from _Vesk_Generators_ where \"id\"=?"},
      {"select Сумма from [Полисы Ё]", "select \"сумма\" from \"полисы ё\""},
      // Texts, quoted names and comments unchanged; numbers stay whole.
      {"select '[x] memo', \"Q\" from t -- [y] bit\nwhere a=1e5", "select '[x] memo', \"Q\" from t -- [y] bit\nwhere a=1e5"},
      // Jet types in table definitions; a column named like a type keeps its name.
      {"create table t (id counter, [deleted] bit, image image, memo memo, d datetime, c currency, f double, "
       "g double precision, b byte, l long)",
       "create table t (id serial, \"deleted\" smallint, image bytea, memo text, d timestamp, c numeric(19,4), "
       "f double precision, g double precision, b smallint, l integer)"},
      {"alter table t add column [flag] yesno", "alter table t add column \"flag\" smallint"},
      {"-- the host's table\n/* v2 */ create table h (d datetime)", "-- the host's table\n/* v2 */ create table h (d timestamp)"},
      {"alter table t add  memo_text memo", "alter table t add  memo_text text"},
      // Outside table definitions type words are left alone.
      {"select bit, image from t", "select bit, image from t"},
  };
  for (const auto& c : cases) EXPECT_EQ(vesk::db::PostgresPlainSql(c.sql), c.expected) << c.sql;
}

}  // namespace
}  // namespace vesk::test
