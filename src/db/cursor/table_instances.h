#pragma once

// Which instance of a table each result column comes from when a statement
// reads that table more than once (a self-join: "from node c join node p").
// The engines name only the table behind a column, not its alias, so an edit
// of "p.code" would otherwise land on the row of "c". Edits go to one
// instance; the columns of the others are read-only.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::db {

struct TableInstances {
  // The label (alias or name) of the instance edits go to; "" when the table
  // is read once, or when no column says which instance it comes from.
  std::string target;
  // Per result column: a column of the table that does not come from the
  // target instance (another alias, or one the statement does not tell).
  std::vector<bool> foreign;
  // Per result column: the label of its instance, "" when not known.
  std::vector<std::string> label;
};

// `fromTable[i]` tells whether result column i of `sql` is a column of
// `table`. The first column whose instance the text tells chooses the target.
TableInstances ResolveTableInstances(std::string_view sql, std::string_view table, const std::vector<bool>& fromTable);

}  // namespace vesk::db
