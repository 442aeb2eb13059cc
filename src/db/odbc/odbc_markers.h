#pragma once

// Numbered parameters ($1, $2... as the PostgreSQL printer writes them) as the
// '?' markers ODBC binds by position: a number may stand more than once and
// out of order, so the statement's values are bound to every marker that
// stands for them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/driver.h"

namespace vesk::db {

struct OdbcMarkers {
  std::string sql;           // the text with '?' for every $N
  std::vector<int> numbers;  // the N of each marker, in the order they stand
  // Whether the markers are 1, 2, 3... in order, so values bind as they come.
  bool InOrder() const;
};

// The markers of `sql`; names, literals and comments are left alone.
OdbcMarkers ToOdbcMarkers(std::string_view sql);

// `statement` (prepared from markers.sql) taking its values by number.
std::unique_ptr<Statement> NumberedParameters(std::unique_ptr<Statement> statement, std::vector<int> numbers);

}  // namespace vesk::db
