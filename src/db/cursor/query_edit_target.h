#pragma once

// The table an editable cursor writes to, worked out once from the columns'
// base-table metadata at the first edit. Private to TADOQuery.

#include <string>
#include <vector>

#include "db/cursor/query.h"

struct TADOQuery::EditTarget {
  std::string table;                // base table, quoted for the driver
  std::string tableName;            // as the engine names it, for messages
  std::string rowId;                // the driver's row id column, "" to locate rows by their values
  std::vector<std::string> column;  // quoted base column per field, "" for expressions
  std::vector<bool> compared;       // whether the field's original value goes into the WHERE
};
