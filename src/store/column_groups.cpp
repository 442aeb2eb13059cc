#include "store/column_groups.h"

namespace vesk::store {

std::vector<std::string> ColumnGroups(const std::vector<std::string>& columns, const std::string& key) {
  std::vector<std::string> groups;
  if (columns.size() <= kColumnGroupLimit) {
    std::string all;
    for (const auto& c : columns) all += (all.empty() ? "" : ", ") + c;
    if (!all.empty()) groups.push_back(all);
    return groups;
  }
  std::string group = key;
  bool hasColumn = false;
  auto close = [&] {
    if (hasColumn) groups.push_back(group);
    group = key;
    hasColumn = false;
  };
  for (std::size_t p = 0; p < columns.size(); ++p) {
    const bool last = p + 1 == columns.size();
    if (columns[p] == key) {
      if (last) close();
      continue;
    }
    group += ", " + columns[p];
    hasColumn = true;
    if ((p > 0 && p % kColumnGroupLimit == 0) || last) close();
  }
  return groups;
}

}  // namespace vesk::store
