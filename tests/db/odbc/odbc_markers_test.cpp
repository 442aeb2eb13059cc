// Numbered parameters of the PostgreSQL printer as ODBC's '?' markers.

#include <gtest/gtest.h>

#include <vector>

#include "db/odbc/odbc_markers.h"

namespace vesk::test {
namespace {

TEST(OdbcMarkers, NumberedParametersBecomeQuestionMarksWithTheirNumbers) {
  const struct {
    const char* sql;
    const char* expected;
    std::vector<int> numbers;
    bool inOrder;
  } cases[] = {
      {"select $1, $2 from t where a = $3", "select ?, ? from t where a = ?", {1, 2, 3}, true},
      // A named parameter used twice, and declared in another order.
      {"select vesk_jet.cat($2, $1) where $2 > 0", "select vesk_jet.cat(?, ?) where ? > 0", {2, 1, 2}, false},
      // Texts, quoted names and comments keep their dollars; a name's own $ too.
      {"select '$1', \"a$1\", x$1 from t -- $2\nwhere b = $10", "select '$1', \"a$1\", x$1 from t -- $2\nwhere b = ?",
       {10}, false},
      {"select 1", "select 1", {}, true},
  };
  for (const auto& c : cases) {
    const db::OdbcMarkers m = db::ToOdbcMarkers(c.sql);
    EXPECT_EQ(m.sql, c.expected) << c.sql;
    EXPECT_EQ(m.numbers, c.numbers) << c.sql;
    EXPECT_EQ(m.InOrder(), c.inOrder) << c.sql;
  }
}

}  // namespace
}  // namespace vesk::test
