#pragma once

// The split of a wide row into several editable cursors when a row is loaded
// from XML: the workstation's drivers edit at most 39 fields per cursor.

#include <string>
#include <vector>

namespace vesk::calc {

// Fields per sub-cursor, the key included in the count.
inline constexpr int kWideRowGroup = 39;

// For a statement "select ... from TABLE where ..." (runs of two blanks made
// one, trimmed) with more than 38 fields: "select KEY, [f2], ..., [f39] from
// TABLE where ...", then the key with each next 39 fields; the key is the
// first field. Empty when the row is loaded through its own cursor.
std::vector<std::string> WideRowStatements(const std::string& statement, const std::vector<std::string>& fields);

}  // namespace vesk::calc
