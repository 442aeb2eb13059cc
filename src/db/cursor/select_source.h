#pragma once

// The single table of a plain SELECT and the table column behind each item
// of its select list, read from the statement text. The ODBC driver falls
// back on it when a driver leaves the base-table descriptors of a result
// empty or fills them wrongly, so a cursor on "select a, b as c from t" can
// still be edited.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::db {

struct SelectItem {
  bool star = false;   // "*" or "t.*": every column of the table, in order
  std::string column;  // the table column of a plain item, "" for an expression
};

struct SingleTableSelect {
  std::string table;  // as written, without quotes or brackets (schema dropped)
  std::vector<SelectItem> items;
};

// nullopt unless `sql` is "SELECT [DISTINCT|ALL] [TOP n] items FROM table
// [[AS] alias] [WHERE|GROUP|ORDER|HAVING|LIMIT ...]" with one table (no join,
// no subquery in the FROM, no UNION). Comments and names in quotes, brackets
// or backticks are understood.
std::optional<SingleTableSelect> ParseSingleTableSelect(std::string_view sql);

}  // namespace vesk::db
