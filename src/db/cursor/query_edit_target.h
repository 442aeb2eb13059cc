#pragma once

// The table an editable cursor writes to, worked out once from the columns'
// base-table metadata at the first edit. Private to TADOQuery.

#include <string>
#include <vector>

#include "db/cursor/query.h"

struct TADOQuery::EditTarget {
  std::string table;                // base table, quoted and qualified for the driver
  std::string tableName;            // as the engine names it, for messages
  std::string rowId;                // the driver's row id column, "" to locate rows by their values
  std::vector<std::string> column;  // quoted base column per field, "" for expressions
  std::vector<bool> compared;       // whether the field's original value goes into the WHERE
  // When the statement reads the table more than once: the alias edits go
  // to, and per field whether it comes from another one (read-only) and the
  // alias it comes from ("" when not known).
  std::string instance;
  std::vector<bool> otherInstance;
  std::vector<std::string> instanceLabel;
};
