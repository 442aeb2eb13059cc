#include "db/sql/jet_sql.h"

#include <gtest/gtest.h>

#include "db/db_error.h"

namespace vesk::db {
namespace {

// The text the translation gives, one column per target; what the statements
// then do on a real database is checked by the Jet statements table.
TEST(JetSql, RewritesTheJetFormsItReads) {
  struct {
    const char* in;
    const char* sqlite;
  } cases[] = {
      // Names are quoted for SQLite; an expression keeps the name it was written with.
      {"select a, [b c], t.* from t", "SELECT `a`, `b c`, `t`.* FROM `t`"},
      {"select a & b from t", "SELECT jet_cat(`a`, `b`) AS `a & b` FROM `t`"},
      {"select 'a'+Chr(10)+'b'", "SELECT (('a' || jet_chr(10)) || 'b') AS `'a'+Chr(10)+'b'`"},
      {"select x+1, x+y from t", "SELECT (`x` + 1) AS `x+1`, jet_add(`x`, `y`) AS `x+y` FROM `t`"},
      {"select \"it's\"", "SELECT 'it''s' AS `\"it's\"`"},
      // Literals.
      {"select #12/31/2016#, True, False", "SELECT 42735 AS `#12/31/2016#`, -1 AS `True`, 0 AS `False`"},
      // Text comparisons get the collation where a side is known to be text.
      {"select * from t where name = 'x' and id = 5",
       "SELECT * FROM `t` WHERE ((`name` = ('x') COLLATE JETNOCASE) AND (`id` = 5))"},
      // Positional parameters are numbered, so TOP's repeated text keeps them.
      {"select top 2 a from t where b = ? order by a",
       "SELECT `a` FROM `t` WHERE (`b` = ?1) ORDER BY `a` LIMIT (SELECT count(*) FROM (SELECT rank() OVER "
       "(ORDER BY `a`) AS jet_rank FROM `t` WHERE (`b` = ?1)) WHERE jet_rank <= 2)"},
      {"select top 3 a from t", "SELECT `a` FROM `t` LIMIT 3"},
      {"delete * from t where a = 1", "DELETE FROM `t` WHERE (`a` = 1)"},
      {"drop index ix on t", "DROP INDEX `ix`"},
      // Only types change in a definition: a column named memo keeps its name.
      {"create table tm1 (id integer, memo varchar(10), n memo)",
       "CREATE TABLE `tm1` (`id` integer, `memo` varchar(10) COLLATE JETNOCASE, `n` LONGTEXT COLLATE JETNOCASE)"},
      {"create table c (id counter primary key, b yesno)",
       "CREATE TABLE `c` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `b` yesno)"},
      // PARAMETERS names stand for their positions, letter case ignored
      // (Cyrillic too); a '?' takes the positions after them.
      {"PARAMETERS [Дата] DateTime, n Long; select * from t where d = дата and k = N and z = ?",
       "SELECT * FROM `t` WHERE (((`d` = ?1) AND (`k` = ?2)) AND (`z` = ?3))"},
      // A literal prefix of LIKE on a column gives its index range too.
      {"select a from t where name like 'ab%'",
       "SELECT `a` FROM `t` WHERE ((`name` >= 'ab' COLLATE JETNOCASE AND `name` < 'ab\xF4\x8F\xBF\xBF' COLLATE "
       "JETNOCASE) AND jet_like(`name`, 'ab%'))"},
      // The engine's own statements pass as written.
      {"PRAGMA index_list(`t`)", "PRAGMA index_list(`t`)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateJetSql(c.in, JetTarget::Sqlite), c.sqlite) << c.in;
}

TEST(JetSql, UnsupportedFormsAreClearErrors) {
  struct {
    const char* sql;
    const char* names;
  } cases[] = {
      {"TRANSFORM Sum(x) SELECT a FROM t GROUP BY a PIVOT b", "TRANSFORM"},
      {"select a into t2 in 'other.mdb' from t", "another database"},
      {"update a left join b on a.id = b.id set a.x = b.y", "outer join"},
      {"update a inner join b on a.id = b.id set b.y = 1", "more than one table"},
      {"alter table t alter column x text(5)", "ALTER COLUMN"},
      {"select #31.12.2016#", "invalid date literal"},
      {"select a from t where", "expected a value"},
      {"select 1; select 2", "Only one statement"},
  };
  for (const auto& c : cases) {
    try {
      TranslateJetSql(c.sql);
      ADD_FAILURE() << "no error for " << c.sql;
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << c.sql << ": " << e.what();
    }
  }
}

TEST(JetSql, TheCacheGivesTheSameTranslation) {
  const auto first = TranslateJetSqlCached("select Left(a, 2) from t");
  const auto second = TranslateJetSqlCached("select Left(a, 2) from t");
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(*first, TranslateJetSql("select Left(a, 2) from t"));
}

// One text cached for two targets keeps both translations apart.
TEST(JetSql, TheCacheKeysOnTheTarget) {
  const std::string sql = "select a & b from cache_target";
  const auto sqlite = TranslateJetSqlCached(sql, JetTarget::Sqlite);
  const auto asWritten = TranslateJetSqlCached(sql, JetTarget::None);
  EXPECT_EQ(*asWritten, sql);
  EXPECT_EQ(*sqlite, "SELECT jet_cat(`a`, `b`) AS `a & b` FROM `cache_target`");
  EXPECT_EQ(TranslateJetSqlCached(sql, JetTarget::Sqlite).get(), sqlite.get());
}

}  // namespace
}  // namespace vesk::db
