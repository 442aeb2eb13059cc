/*
 * Tests the scanning helpers: SqlSectionEnd returns the index just past the quoted text, name or
 * comment that starts at the given position. It returns the position itself when none starts
 * there, and nullopt when one is left open.
 */
#include "db/sql/sql_text.h"

#include <gtest/gtest.h>

namespace vesk::db {
namespace {

TEST(SqlText, SectionEnds) {
  struct {
    const char* text;
    std::size_t at;
    std::optional<std::size_t> end;
  } cases[] = {
      {"'it''s' x", 0, 7},   {"[a]]b] x", 0, 3},   {"\"a\"\"b\" x", 0, 6}, {"`a` x", 0, 3},
      {"-- c\nx", 0, 5},     {"-- to the end", 0, 13}, {"/* c */x", 0, 7}, {"x 'a'", 0, 0},
      {"'open", 0, std::nullopt}, {"/* open", 0, std::nullopt}, {"a-b", 1, 1}, {"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SqlSectionEnd(c.text, c.at), c.end) << c.text;
  EXPECT_EQ(UnquoteSqlSection("'it''s'"), "it's");
  EXPECT_EQ(UnquoteSqlSection("[a b]"), "a b");
  EXPECT_EQ(QuoteText("O'Brien"), "'O''Brien'");
}

}  // namespace
}  // namespace vesk::db
