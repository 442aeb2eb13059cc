#include "db/sql/jet_sql.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
      {"TRANSFORM Sum(x) SELECT a FROM t PIVOT b", "TRANSFORM needs GROUP BY"},
      {"TRANSFORM Sum(x, y) SELECT a FROM t GROUP BY a PIVOT b", "one aggregate of one value"},
      {"select a into t2 in 'other.mdb' from t", "another database"},
      {"update a left join b on a.id = b.id set a.x = b.y", "outer join"},
      {"update a inner join b on a.id = b.id set b.y = 1", "more than one table"},
      {"alter table t alter column x counter", "into a COUNTER"},
      {"create table t (id counter(1, 0))", "step below 1"},
      {"create table t (id counter(x, 1))", "whole numbers"},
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

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Statements nested or chained past the bounds are refused with an error that
// names the bound, instead of running the parser or printer out of stack; a
// depth below the bounds still translates.
TEST(JetSql, DeepStatementsAreRefusedByName) {
  const int deep = 3000;
  std::string chain = "select a from t where a=0";
  for (int i = 1; i < deep; ++i) chain += " or a=" + std::to_string(i);
  struct {
    std::string sql;
    const char* names;  // "" when the statement translates
  } cases[] = {
      {"select " + Repeat("(", deep) + "1" + Repeat(")", deep), "nesting deeper than 200 levels"},
      {"select " + Repeat("not ", deep) + "true", "nesting deeper than 200 levels"},
      {"select " + Repeat("- ", deep) + "1", "nesting deeper than 200 levels"},
      {"select 1 from t where " + Repeat("exists (select ", deep) + "1" + Repeat(")", deep),
       "nesting deeper than 200 levels"},
      {"select * from " + Repeat("(", deep) + "a" + Repeat(")", deep), "nesting deeper than 200 levels"},
      {chain, "deeper than 1000 operators"},
      {"select 1" + Repeat("+1", deep), "deeper than 1000 operators"},
      // A subquery's own depth counts in the expression that holds it.
      {"select (select 1" + Repeat("+1", 990) + ")" + Repeat("+1", 20), "deeper than 1000 operators"},
      {"select " + Repeat("(", 150) + "1" + Repeat(")", 150), ""},
      {"select 1" + Repeat("+1", 900), ""},
  };
  for (const auto& c : cases) {
    try {
      const std::string sqlite = TranslateJetSql(c.sql);
      EXPECT_STREQ(c.names, "") << c.sql.substr(0, 60) << ": translated";
      EXPECT_EQ(sqlite.rfind("SELECT ", 0), 0u) << sqlite.substr(0, 60);
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << c.sql.substr(0, 60) << ": " << e.what();
      EXPECT_STRNE(c.names, "") << c.sql.substr(0, 60) << ": " << e.what();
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
