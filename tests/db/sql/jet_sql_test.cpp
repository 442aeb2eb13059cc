#include "db/sql/jet_sql.h"

#include <gtest/gtest.h>

namespace vesk::db {
namespace {

TEST(JetSql, ConcatenationBecomesSqliteConcatenation) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      // The texts the library's own quoting produces for Access.
      {"insert into t values ('a'+Chr(10)+'b')", "insert into t values ('a'||Chr(10)||'b')"},
      {"select 'It''s'+chr (13)+ 'x'", "select 'It''s'||chr (13)|| 'x'"},
      {"select name + ' ' + surname from p", "select name || ' ' || surname from p"},
      {"select a & b from t", "select a || b from t"},
      // Additions stay additions.
      {"select DateValue('01/02/2024')+TimeValue('10:00:00')", "select DateValue('01/02/2024')+TimeValue('10:00:00')"},
      {"select current_val+step from g", "select current_val+step from g"},
      {"select 1e+5, x+1 from t", "select 1e+5, x+1 from t"},
      {"select Len(Chr(65)) + 1", "select Len(Chr(65)) + 1"},
      // Nothing changes inside literals, quoted names and comments.
      {"select 'a+b&c' from [x+y] where \"p&q\"=1 -- a & b\n", "select 'a+b&c' from [x+y] where \"p&q\"=1 -- a & b\n"},
      {"select 1 /* 'a'+'b' */", "select 1 /* 'a'+'b' */"},
      {"select 2", "select 2"},
      // LEFT and RIGHT are join words to SQLite; as functions they are quoted.
      {"select Left(name, 2), right (name,1) from a left join b on a.id=b.id",
       "select \"Left\"(name, 2), \"right\" (name,1) from a left join b on a.id=b.id"},
      {"select [left] from t", "select [left] from t"},
      // Memo columns get text affinity; other uses of the word stay.
      {"create table m (id integer, note MEMO, [memo] varchar(5))",
       "create table m (id integer, note longtext, [memo] varchar(5))"},
      {"alter table m add column x memo", "alter table m add column x longtext"},
      {"select memo from m where memo='memo'", "select memo from m where memo='memo'"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateJetSql(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vesk::db
