#pragma once

// The column groups in which a row is copied column by column: at most 38
// columns besides the key per editable select, so that a wide row never needs
// one statement of every column.

#include <string>
#include <vector>

namespace vesk::store {

constexpr std::size_t kColumnGroupLimit = 38;

// Each group a list of names joined by ", ". Up to the limit: one group of
// every column; wider: groups that each start with the key, split after the
// positions 38, 76, ... (counted from 0), a group holding only the key left out.
std::vector<std::string> ColumnGroups(const std::vector<std::string>& columns, const std::string& key);

}  // namespace vesk::store
