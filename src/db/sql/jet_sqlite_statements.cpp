// The SQLite printer of Jet queries and data changes: TOP n [PERCENT] with the
// rows tied with the last one, SELECT ... INTO as CREATE TABLE ... AS, joined
// UPDATE and DELETE in SQLite's forms.

#include "db/sql/jet_sqlite_printer.h"
#include "db/sql/sql_text.h"

namespace vesk::db::jet {

std::string_view JoinWord(JoinKind join) {
  switch (join) {
    case JoinKind::Inner: return "INNER";
    case JoinKind::Left: return "LEFT";
    case JoinKind::Right: return "RIGHT";
    case JoinKind::Full: return "FULL";
    case JoinKind::Cross: return "CROSS";
    case JoinKind::First:
    case JoinKind::Comma: break;
  }
  return {};
}

void SqlitePrinter::PrintQualified(NameRef name, std::string& out) const {
  for (std::uint32_t i = 0; i < name.parts; ++i) {
    if (i > 0) out += '.';
    PrintNameToken(tree_.Token(name.token + 2 * i), out);
  }
}

void SqlitePrinter::PrintAlias(Alias alias, std::string& out) const {
  if (!alias.present()) return;
  out += " AS ";
  const JetToken& t = tree_.Token(alias.token);
  PrintAliasText(t.kind == JetTokenKind::Word ? std::string(t.text) : UnquoteSqlSection(t.text), out);
}

void SqlitePrinter::PrintTable(const TableRef& table, std::string& out) const {
  if (table.select >= 0) {
    out += '(';
    PrintSelect(table.select, out);
    out += ')';
    if (!table.alias.present()) out += DerivedAlias();
  } else {
    PrintQualified(table.name, out);
  }
  PrintAlias(table.alias, out);
}

void SqlitePrinter::PrintFrom(const FromClause& from, std::string& out) const {
  for (const FromClause::Item& item : from.layout) {
    switch (item.piece) {
      case FromClause::Piece::Open: out += '('; break;
      case FromClause::Piece::Close: out += ')'; break;
      case FromClause::Piece::Table: PrintTable(from.tables[item.index], out); break;
      case FromClause::Piece::On:
        out += " ON ";
        PrintCondition(item.index, out);
        break;
      case FromClause::Piece::Join: {
        const auto join = static_cast<JoinKind>(item.index);
        if (join == JoinKind::Comma) out += ", ";
        else out.append(1, ' ').append(JoinWord(join)).append(" JOIN ");
        break;
      }
    }
  }
}

void SqlitePrinter::PrintTextKey(NodeId id, std::string& out) const {
  if (tree_[id].type == ValueType::Text && !tree_[id].declared) PrintCollated(Sql(id), out);
  else Print(id, out);
}

void SqlitePrinter::PrintSelectItems(const Select& q, std::string& out) const {
  for (std::size_t i = 0; i < q.items.size(); ++i) {
    if (i > 0) out += ", ";
    const SelectItem& item = q.items[i];
    if (item.kind == SelectItem::Kind::All) {
      out += '*';
    } else if (item.kind == SelectItem::Kind::TableAll) {
      PrintNameToken(tree_.Token(item.token), out);
      out += ".*";
    } else {
      const std::size_t start = out.size();
      PrintValue(item.value, out);
      if (item.alias.present()) {
        PrintAlias(item.alias, out);
      } else if (tree_[item.value].kind != ExprKind::Column && std::string_view(out).substr(start) != item.source) {
        // SQLite names an expression by its text: the name stays the one the
        // statement was written with.
        out += " AS ";
        PrintAliasText(item.source, out);
      }
    }
  }
}

// TOP n [PERCENT] as a LIMIT. Jet returns the rows tied with the last one
// too: as many rows as rank within the count, counted over the query's
// FROM ... HAVING (`core`) ranked by its ORDER BY. With DISTINCT the rows
// counted are the distinct ones (`items` with the order's values beside
// them, which Jet requires to be among the selected values).
void SqlitePrinter::PrintTop(const Select& q, const std::string& items, const std::string& core,
                             std::string& out) const {
  out += " LIMIT ";
  if (q.orderBy.empty() && !q.percent) {
    out += q.top;
    return;
  }
  std::string order, keys;
  for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
    const OrderTerm& term = q.orderBy[i];
    std::string key;
    if (tree_[term.value].type == ValueType::Text && !tree_[term.value].declared) PrintTextKey(term.value, key);
    else PrintValue(term.value, key);
    if (q.distinct) {
      keys.append(", ").append(key).append(" AS jet_k").append(std::to_string(i));
      key = "jet_k" + std::to_string(i);
    }
    if (i > 0) order += ", ";
    order += key;
    PrintDirection(term.direction, order);
  }
  const std::string source = q.distinct ? " FROM (SELECT DISTINCT " + items + keys + core + ")" : core;
  const std::string top(q.top);
  const std::string rank = q.orderBy.empty() ? "row_number() OVER ()" : "rank() OVER (ORDER BY " + order + ")";
  out += "(SELECT count(*) FROM (SELECT " + rank + " AS jet_rank" +
         (q.percent ? ", count(*) OVER () AS jet_rows" : "") + source + ") WHERE " +
         (q.percent ? "(jet_rank - 1) * 100 < jet_rows * " + top : "jet_rank <= " + top) + ")";
}

// A branch of a UNION: one with its own TOP keeps its LIMIT inside a query
// of its own, where the engine allows one.
void SqlitePrinter::PrintBranch(int index, std::string& out) const {
  if (tree_.selects[static_cast<std::size_t>(index)].top.empty()) return PrintSelect(index, out);
  out += "SELECT * FROM (";
  PrintSelect(index, out);
  out.append(1, ')').append(DerivedAlias());
}

// FROM and WHERE; GROUP BY and HAVING when `grouped`.
std::string SqlitePrinter::PrintCore(const Select& q, bool grouped) const {
  std::string core;
  if (q.hasFrom) {
    core += " FROM ";
    PrintFrom(q.from, core);
  }
  if (q.where != kNoNode) {
    core += " WHERE ";
    PrintCondition(q.where, core);
  }
  if (!grouped) return core;
  for (std::size_t i = 0; i < q.groupBy.size(); ++i) {
    core += i == 0 ? " GROUP BY " : ", ";
    PrintTextKey(q.groupBy[i], core);
  }
  // DISTINCTROW: one row per combination of the selected tables' records
  // (their fields are then the same in every row of a group).
  for (std::size_t i = 0; i < q.distinctRows.size(); ++i) {
    core += i == 0 ? " GROUP BY " : ", ";
    const TableRef& t = q.from.tables[q.distinctRows[i]];
    AppendName(tree_.Token(t.alias.present() ? t.alias.token : t.name.token + 2 * (t.name.parts - 1)), core);
    core += ".rowid";
  }
  if (q.having != kNoNode) {
    core += " HAVING ";
    PrintCondition(q.having, core);
  }
  return core;
}

// " ORDER BY ...", "" when the query has none.
std::string SqlitePrinter::PrintOrderBy(const Select& q) const {
  std::string order;
  for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
    order += i == 0 ? " ORDER BY " : ", ";
    const OrderTerm& term = q.orderBy[i];
    if (tree_[term.value].type == ValueType::Text && !tree_[term.value].declared) PrintTextKey(term.value, order);
    else PrintValue(term.value, order);
    PrintDirection(term.direction, order);
  }
  return order;
}

void SqlitePrinter::PrintSelect(int index, std::string& out) const {
  const Select& q = tree_.selects[static_cast<std::size_t>(index)];
  std::string query = "SELECT ";
  if (q.distinct) query += "DISTINCT ";
  std::string items;
  PrintSelectItems(q, items);
  query += items;
  const std::string core = PrintCore(q, true);  // FROM ... HAVING, repeated by the TOP count below
  query += core;
  if (!q.compound.empty() && !q.top.empty()) {
    // The first branch's own TOP, inside a query of its own.
    PrintTop(q, items, core, query);
    query = "SELECT * FROM (" + query + ")" + DerivedAlias();
  }
  for (const auto& [op, branch] : q.compound) {
    query += op == SetOp::Union      ? " UNION "
             : op == SetOp::UnionAll ? " UNION ALL "
             : op == SetOp::Except   ? " EXCEPT "
                                     : " INTERSECT ";
    PrintBranch(branch, query);
  }
  query += PrintOrderBy(q);
  if (!q.top.empty() && q.compound.empty()) PrintTop(q, items, core, query);
  if (q.limit != kNoNode) {
    query += " LIMIT ";
    Print(q.limit, query);
    if (q.offset != kNoNode) {
      query += q.offsetAfterComma ? ", " : " OFFSET ";
      Print(q.offset, query);
    }
  }
  if (q.into.parts > 0) {
    out += "CREATE TABLE ";
    PrintQualified(q.into, out);
    out += " AS ";
  }
  out += query;
}

std::string SqlitePrinter::PrintInsert(const Insert& insert) const {
  std::string out = "INSERT ";
  if (insert.orWord != 0) {
    out += "OR ";
    for (char c : tree_.Token(insert.orWord).text) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    out += ' ';
  }
  out += "INTO ";
  PrintQualified(insert.table, out);
  for (std::size_t i = 0; i < insert.columns.size(); ++i) {
    out += i == 0 ? " (" : ", ";
    PrintQualified(insert.columns[i], out);
  }
  // A counter with a step of its own: the last number given plus the step
  // for each row (`number`: the row's place among those inserted).
  const bool counter = !insert.counter.empty();
  const auto next = [&](std::string_view number) {
    return ", coalesce((SELECT seq FROM sqlite_sequence WHERE name = " + QuoteText(insert.counterTable) +
           "), 0) + " + std::to_string(insert.counterStep) + " * " + std::string(number);
  };
  if (counter) out.append(insert.columns.empty() ? " (" : ", ").append(BacktickQuoted(insert.counter));
  if (!insert.columns.empty() || counter) out += ')';
  if (!insert.rows.empty()) {
    out += " VALUES ";
    for (std::size_t r = 0; r < insert.rows.size(); ++r) {
      if (r > 0) out += ", ";
      out += '(';
      for (std::size_t i = 0; i < insert.rows[r].size(); ++i) {
        if (i > 0) out += ", ";
        PrintValue(insert.rows[r][i], out);
      }
      if (counter) out += next(std::to_string(r + 1));
      out += ')';
    }
  } else if (insert.defaultValues) {
    out += counter ? " VALUES (" + next("1").substr(2) + ")" : " DEFAULT VALUES";
  } else if (counter) {
    out += " SELECT *" + next("row_number() OVER ()") + " FROM (";
    PrintSelect(insert.select, out);
    out += ')';
  } else {
    out += ' ';
    PrintSelect(insert.select, out);
  }
  return out;
}

std::string SqlitePrinter::PrintUpdate(const Update& update) const {
  const auto& tables = update.from.tables;
  std::string out = "UPDATE ";
  PrintTable(tables.front(), out);
  out += " SET ";
  for (std::size_t i = 0; i < update.sets.size(); ++i) {
    if (i > 0) out += ", ";
    PrintNameToken(tree_.Token(update.sets[i].first), out);
    out += " = ";
    PrintValue(update.sets[i].second, out);
  }
  std::string where;
  if (update.where != kNoNode) PrintCondition(update.where, where);
  if (tables.size() > 1) {
    // The other tables of the inner join become the FROM of SQLite's UPDATE,
    // their join conditions part of the WHERE.
    std::string conditions;
    out += " FROM ";
    for (std::size_t i = 1; i < tables.size(); ++i) {
      if (i > 1) out += ", ";
      PrintTable(tables[i], out);
      if (tables[i].on == kNoNode) continue;
      if (!conditions.empty()) conditions += " AND ";
      PrintCondition(tables[i].on, conditions);
    }
    if (!conditions.empty()) where = where.empty() ? conditions : conditions + " AND " + where;
  }
  if (!where.empty()) out.append(" WHERE ").append(where);
  return out;
}

std::string SqlitePrinter::PrintDelete(const Delete& del) const {
  const auto& tables = del.from.tables;
  std::string where;
  if (del.where != kNoNode) {
    where = " WHERE ";
    PrintCondition(del.where, where);
  }
  std::string out = "DELETE FROM ";
  if (tables.size() == 1 && tables.front().select < 0) {
    PrintTable(tables.front(), out);
    return out + where;
  }
  // Rows of the target that the join selects, by their row ids.
  const TableRef& target = tables[del.target];
  PrintQualified(target.name, out);
  out += " WHERE rowid IN (SELECT ";
  if (target.alias.present()) {
    const JetToken& t = tree_.Token(target.alias.token);
    out += t.kind == JetTokenKind::Word ? BacktickQuoted(t.text) : BacktickQuoted(UnquoteSqlSection(t.text));
  } else {
    AppendName(tree_.Token(target.name.token + 2 * (target.name.parts - 1)), out);
  }
  out += ".rowid FROM ";
  PrintFrom(del.from, out);
  return out + where + ")";
}

}  // namespace vesk::db::jet
