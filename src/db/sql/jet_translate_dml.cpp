// Jet's data changes in SQLite: DELETE * FROM, DELETE t.* FROM a join,
// UPDATE of a join, INSERT INTO ... SELECT.

#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

std::string JetTranslator::Insert() {
  ExpectWord("insert");
  std::string out = "INSERT ";
  if (AcceptWord("or")) out += "OR " + rtl::UpperCase(Next().text) + " ";
  ExpectWord("into");
  out += "INTO " + QualifiedName();
  if (IsWord("in") && Peek(1).kind == JetTokenKind::Text) Unsupported("INSERT INTO a table of another database (IN)");
  if (IsSymbol("(") && !IsWord("select", 1)) {
    Next();
    out += " (";
    for (bool first = true; first || AcceptSymbol(","); first = false) {
      if (!first) out += ", ";
      out += QualifiedName();
    }
    ExpectSymbol(")");
    out += ")";
  }
  if (AcceptWord("values")) {
    out += " VALUES ";
    for (bool first = true; first || AcceptSymbol(","); first = false) {
      ExpectSymbol("(");
      if (!first) out += ", ";
      out.append("(").append(ExpressionList()).append(")");
      ExpectSymbol(")");
    }
  } else if (AcceptWord("default")) {
    ExpectWord("values");
    out += " DEFAULT VALUES";
  } else {
    out.append(" ").append(Select());
  }
  return out;
}

std::string JetTranslator::Update() {
  ExpectWord("update");
  const FromClause from = From();
  ExpectWord("set");
  const TableRef& target = from.tables.front();
  std::string sets;
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    std::string column = Identifier();
    if (AcceptSymbol(".") || AcceptSymbol("!")) {
      // A qualified column must be one of the table being changed.
      const std::string qualifier = rtl::LowerCase(UnquoteSqlSection(column));
      if (qualifier != target.alias) Unsupported("an UPDATE that sets columns of more than one table of a join");
      column = Identifier();
    }
    ExpectSymbol("=");
    if (!first) sets += ", ";
    sets += column + " = " + Value(Expression());
  }
  std::string where;
  if (AcceptWord("where")) where = Sql(Expression());

  std::string out = "UPDATE " + target.sql + " SET " + sets;
  if (from.tables.size() > 1) {
    // The other tables of an inner join become the FROM of SQLite's UPDATE,
    // their join conditions part of the WHERE.
    std::string others, conditions;
    for (std::size_t i = 1; i < from.tables.size(); ++i) {
      const TableRef& t = from.tables[i];
      if (t.join != "INNER" && t.join != "," && t.join != "CROSS")
        Unsupported("an UPDATE over an outer join (" + t.join + " JOIN)");
      if (i > 1) others += ", ";
      others += t.sql;
      if (!t.on.empty()) conditions += (conditions.empty() ? "" : " AND ") + t.on;
    }
    out += " FROM " + others;
    if (!conditions.empty()) where = where.empty() ? conditions : conditions + " AND " + where;
  }
  if (!where.empty()) out += " WHERE " + where;
  return out;
}

std::string JetTranslator::Delete() {
  ExpectWord("delete");
  // DELETE [*|table.*|columns] FROM: the list names the table rows go from.
  std::string targetName;
  while (!IsWord("from") && Peek().kind != JetTokenKind::End) {
    if (IsNameToken() && (IsSymbol(".", 1) || IsSymbol("!", 1)) && IsSymbol("*", 2))
      targetName = rtl::LowerCase(UnquoteSqlSection(Identifier()));
    Next();
  }
  ExpectWord("from");
  const FromClause from = From();
  std::string where;
  if (AcceptWord("where")) where = " WHERE " + Sql(Expression());
  if (from.tables.size() == 1 && !from.tables.front().name.empty())
    return "DELETE FROM " + from.tables.front().sql + where;

  const TableRef* target = &from.tables.front();
  if (!targetName.empty()) {
    target = nullptr;
    for (const TableRef& t : from.tables)
      if (t.alias == targetName) target = &t;
    if (!target) Fail("DELETE names a table that is not in its FROM");
  }
  if (target->name.empty()) Unsupported("DELETE from a subquery");
  // Rows of the target that the join selects, by their row ids.
  return "DELETE FROM " + target->name + " WHERE rowid IN (SELECT " + target->qualifier + ".rowid FROM " +
         from.sql + where + ")";
}

}  // namespace vesk::db
