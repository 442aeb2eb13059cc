#include "db/cursor/table_instances.h"

#include <algorithm>
#include <optional>

#include "db/cursor/select_source.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// The select item behind each of `count` result columns; nullopt when the
// stars of the list make it unknowable (an unqualified "*" over a join, or
// several stars).
std::optional<std::vector<const SelectItem*>> ItemPerColumn(const std::vector<SelectItem>& items, std::size_t count) {
  const auto stars = static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](const SelectItem& i) { return i.star; }));
  std::vector<const SelectItem*> out;
  if (stars == 0) {
    if (items.size() != count) return std::nullopt;
    for (const SelectItem& i : items) out.push_back(&i);
    return out;
  }
  if (stars > 1 || items.size() - 1 > count) return std::nullopt;
  const std::size_t width = count - (items.size() - 1);
  for (const SelectItem& i : items) {
    if (i.star && i.qualifier.empty()) return std::nullopt;
    out.insert(out.end(), i.star ? width : 1, &i);
  }
  return out;
}

}  // namespace

TableInstances ResolveTableInstances(std::string_view sql, std::string_view table, const std::vector<bool>& fromTable) {
  const std::size_t n = fromTable.size();
  TableInstances result;
  result.foreign.assign(n, false);
  result.label.assign(n, std::string());
  auto allForeign = [&] {
    result.foreign = fromTable;
    return result;
  };

  const std::optional<SelectShape> shape = ParseSelectShape(sql);
  if (!shape) {
    // A statement of another shape (WITH, UNION, ...) naming the table once
    // reads it once; more often, it cannot be told which instance is which.
    return CountNameOccurrences(sql, table) > 1 ? allForeign() : result;
  }
  std::vector<const FromSource*> instances;
  for (const FromSource& s : shape->sources) {
    const bool reads = s.table.empty() ? std::any_of(s.mentions.begin(), s.mentions.end(),
                                                     [&](const std::string& m) { return rtl::SameText(m, table); })
                                       : rtl::SameText(s.table, table);
    if (reads) instances.push_back(&s);
  }
  if (instances.size() <= 1) return result;

  const auto items = ItemPerColumn(shape->items, n);
  if (!items) return allForeign();
  for (std::size_t i = 0; i < n; ++i) {
    if (!fromTable[i] || (*items)[i]->qualifier.empty()) continue;
    for (const FromSource* s : instances)
      if (rtl::SameText(s->Label(), (*items)[i]->qualifier)) result.label[i] = s->Label();
    if (result.target.empty()) result.target = result.label[i];
  }
  for (std::size_t i = 0; i < n; ++i)
    result.foreign[i] = fromTable[i] && (result.target.empty() || !rtl::SameText(result.label[i], result.target));
  return result;
}

}  // namespace vesk::db
