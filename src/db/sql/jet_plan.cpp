/*
 * Assembles a crosstab's final SQL for pivot values already read: one aggregated CASE column per
 * value, placed between the head and the tail that the Crosstab holds.
 */
#include "db/sql/jet_plan.h"

#include "db/sql/sql_text.h"

namespace vesk::db::jet {

std::string CrosstabQuery(const Crosstab& crosstab, const std::vector<PivotValue>& values) {
  std::string out = crosstab.head;
  for (const PivotValue& v : values) {
    out.append(", ").append(crosstab.open).append("CASE WHEN ").append(crosstab.pivot);
    // An empty literal stands for Null, tested with IS NULL because "=" never matches Null.
    if (v.literal.empty()) out += " IS NULL";
    else out.append(" = ").append(v.literal);
    out.append(" THEN ").append(crosstab.value).append(" END").append(crosstab.close).append(" AS ");
    out += BacktickQuoted(v.literal.empty() ? "<>" : v.name);  // Jet's name of the Null column
  }
  return out + crosstab.tail;
}

}  // namespace vesk::db::jet
