// The SQLite printer of a crosstab (TRANSFORM ... PIVOT): the parts of the
// query that the pivot's values complete (jet::CrosstabQuery).

#include "db/sql/jet_sqlite_printer.h"

namespace vesk::db::jet {

Crosstab SqlitePrinter::PrintCrosstab(int index, NodeId aggregate, NodeId pivot,
                                      const std::vector<NodeId>& fixed) const {
  const Select& q = tree_.selects[static_cast<std::size_t>(index)];
  Crosstab c;
  c.head = "SELECT ";
  PrintSelectItems(q, c.head);
  c.tail = PrintCore(q, true) + PrintOrderBy(q);
  PrintTextKey(pivot, c.pivot);
  // The text of a value names its column, as '&' writes it (a date as its date).
  const auto named = [&](NodeId value, const std::string& sql) {
    std::string out = sql + ", jet_cat(";
    if (tree_[value].type == ValueType::Date) out += "jet_format(" + sql + ", 'General Date')";
    else out += sql;
    return out + ", '')";
  };
  if (fixed.empty()) {
    c.valuesSql = "SELECT DISTINCT " + named(pivot, c.pivot) + PrintCore(q, false) + " ORDER BY 1";
  } else {
    c.fixed = true;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      if (i > 0) c.valuesSql += " UNION ALL ";
      c.valuesSql += "SELECT " + named(fixed[i], Value(fixed[i]));
    }
  }
  // The aggregate reads the value only from its pivot column's rows; a count
  // of none is Null, as Jet leaves such a cell empty.
  const ExprNode& call = tree_[aggregate];
  const bool count = SameWord(tree_.Token(call.token).text, "count");
  const std::string whole = Value(aggregate);
  const std::string value = call.star ? "*" : Value(tree_.Item(call, 0));
  const std::size_t at = whole.rfind(value);  // the value's text inside the aggregate's
  c.open = (count ? "nullif(" : "") + whole.substr(0, at);
  c.close = whole.substr(at + value.size()) + (count ? ", 0)" : "");
  c.value = call.star ? "1" : value;
  return c;
}

}  // namespace vesk::db::jet
