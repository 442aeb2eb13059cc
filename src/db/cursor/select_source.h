#pragma once

// What a plain SELECT reads, from the statement text: the sources of its FROM
// clause and the table column behind each item of its select list. The ODBC
// driver falls back on it when a driver leaves the base-table descriptors of a
// result empty or fills them wrongly, so a cursor on "select a, b as c from t"
// can still be edited; the cursor asks it which alias a column comes from when
// one table is read twice (a self-join).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::db {

struct SelectItem {
  bool star = false;      // "*" or "t.*": every column of the table(s), in order
  std::string qualifier;  // "t" of "t.c" or "t.*", "" when unqualified
  std::string column;     // the table column of a plain item, "" for an expression
};

// One source of the FROM clause, names without quotes or brackets.
struct FromSource {
  std::string schema;                 // "s" of "s.t", "" when unqualified
  std::string table;                  // "" for a subquery
  std::string alias;                  // "" when none
  std::vector<std::string> mentions;  // a subquery's names (tables and columns it reads)

  // The name the select list uses for this source: its alias, else its table.
  const std::string& Label() const { return alias.empty() ? table : alias; }
};

struct SelectShape {
  std::vector<SelectItem> items;
  std::vector<FromSource> sources;
};

// nullopt unless `sql` is "SELECT [DISTINCT|ALL] [TOP n] items FROM sources
// [WHERE|GROUP|ORDER|HAVING|LIMIT ...]" with sources joined by commas or
// [NATURAL|INNER|CROSS|LEFT|RIGHT|FULL [OUTER]] JOIN ... [ON ...|USING (...)],
// each a [schema.]table or a (subquery), with an optional [AS] alias; no
// UNION. Comments and names in quotes, brackets or backticks are understood.
std::optional<SelectShape> ParseSelectShape(std::string_view sql);

struct SingleTableSelect {
  std::string schema;  // as written, "" when unqualified
  std::string table;   // as written, without quotes or brackets
  std::vector<SelectItem> items;
};

// The shape above with one table (no join, no subquery in the FROM, no JOIN,
// UNION, INTERSECT or EXCEPT anywhere after the FROM).
std::optional<SingleTableSelect> ParseSingleTableSelect(std::string_view sql);

// How often `name` occurs in `sql` as a name (any letter case, quoted or not;
// literals and comments aside).
std::size_t CountNameOccurrences(std::string_view sql, std::string_view name);

}  // namespace vesk::db
