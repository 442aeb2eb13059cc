// Jet queries in SQLite: TOP n [PERCENT] with the rows tied with the last one,
// DISTINCTROW, SELECT ... INTO, joins nested in parentheses.

#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

// Reads one query and returns its SQLite text. The clauses are taken in Jet's order: options, TOP,
// items, INTO, FROM to HAVING, set operations, ORDER BY, then LIMIT. Set operations and nested
// queries recurse into Select.
std::string JetTranslator::Select() {
  // A query in parentheses returns its inner text, without the parentheses, right after the
  // closing one. Whatever follows is left to the caller.
  if (AcceptSymbol("(")) {  // (SELECT ...) UNION ...
    std::string inner = Select();
    ExpectSymbol(")");
    return inner;
  }
  ExpectWord("select");
  bool distinct = false, distinctRow = false;
  if (AcceptWord("distinct")) distinct = true;
  else if (AcceptWord("distinctrow")) distinctRow = true;
  else AcceptWord("all");

  std::string top;
  bool percent = false;
  if (AcceptWord("top")) {
    const JetToken& n = Next();
    if (n.kind != JetTokenKind::Number) Fail("TOP needs a number");
    // The count is kept as the token's text and pasted into the LIMIT built below.
    top = std::string(n.text);
    percent = AcceptWord("percent");
  }
  // DISTINCT may also follow TOP in Jet.
  if (AcceptWord("distinct")) distinct = true;
  else if (AcceptWord("distinctrow")) distinctRow = true;

  const std::string items = SelectItems();

  std::string into;
  if (AcceptWord("into")) {
    into = QualifiedName();
    if (IsWord("in")) Unsupported("SELECT ... INTO a table of another database (IN)");
  }

  std::string core;  // FROM ... HAVING, repeated by the TOP count below
  bool joins = false;
  if (AcceptWord("from")) {
    const FromClause from = From();
    // Tables inside a parenthesized join are in the same flat list, so they count toward a join
    // here too.
    joins = from.tables.size() > 1;
    core += " FROM " + from.sql;
  }
  if (AcceptWord("where")) core += " WHERE " + Sql(Expression());
  if (AcceptWord("group")) {
    ExpectWord("by");
    core += " GROUP BY ";
    for (bool first = true; first || AcceptSymbol(","); first = false) {
      const NodeId e = Expression();
      if (!first) core += ", ";
      core += TextKey(e);
    }
  }
  if (AcceptWord("having")) core += " HAVING " + Sql(Expression());

  // DISTINCTROW leaves out rows that repeat a whole source row; on one table
  // every row is already distinct, over a join the selected values decide.
  if (distinctRow && joins) distinct = true;
  std::string out = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + items + core;

  for (;;) {
    std::string op;
    if (AcceptWord("union")) op = AcceptWord("all") ? " UNION ALL " : " UNION ";
    else if (AcceptWord("except")) op = " EXCEPT ";
    else if (AcceptWord("intersect")) op = " INTERSECT ";
    else break;
    // The right-hand query is read by recursion, so it also takes a trailing ORDER BY and LIMIT,
    // and the text stays flat, as in A UNION B ORDER BY x.
    out += op + Select();
    // This check comes only after the right-hand query is read, so an error inside that query is
    // reported first.
    if (!top.empty()) Unsupported("TOP in a UNION");
  }

  std::string order;
  if (AcceptWord("order")) {
    ExpectWord("by");
    order = OrderTerms();
    out += " ORDER BY " + order;
  }
  if (!top.empty()) {
    // The tie count below runs over core without the select list, so it cannot see the rows that
    // DISTINCT removes.
    if (distinct) Unsupported("TOP together with DISTINCT");
    std::string limit;
    // With PERCENT, a row counts while the rows ranked above it stay under the share. For 10 rows
    // and TOP 25 PERCENT, (rank - 1) * 100 < 250 keeps ranks 1 to 3.
    const std::string count = percent ? "(jet_rank - 1) * 100 < jet_rows * " + top : "jet_rank <= " + top;
    // rank() gives tied rows one rank, so every row tied with the nth gets a rank within n.
    // Without ORDER BY no rows tie, and row_number() numbers them.
    const std::string rank = order.empty() ? "row_number() OVER ()" : "rank() OVER (ORDER BY " + order + ")";
    // With no order and no percent nothing can tie, so the plain count is the limit.
    if (order.empty() && !percent) {
      limit = top;
    } else {
      // Jet returns the rows tied with the last one too: as many rows as rank
      // within the count.
      limit = "(SELECT count(*) FROM (SELECT " + rank + " AS jet_rank" +
              (percent ? ", count(*) OVER () AS jet_rows" : "") + core + ") WHERE " + count + ")";
    }
    // For TOP 2 ORDER BY score over scores 9, 8, 8, 7, the ranks are 1, 2, 2, 4. The subquery
    // counts 3, and LIMIT 3 returns both rows scored 8.
    out += " LIMIT " + limit;
  }
  if (AcceptWord("limit")) {  // the engine's own form, used by the library
    if (!top.empty()) Fail("LIMIT together with TOP");
    out += " LIMIT " + Sql(Expression());
    if (AcceptWord("offset")) out += " OFFSET " + Sql(Expression());
    else if (AcceptSymbol(",")) out += ", " + Sql(Expression());
  }
  // INTO makes the whole query, with its order and limit, the body of CREATE TABLE ... AS.
  if (!into.empty()) return "CREATE TABLE " + into + " AS " + out;
  return out;
}

std::string JetTranslator::SelectItems() {
  std::string out;
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    if (!first) out += ", ";
    if (AcceptSymbol("*")) {
      out += "*";
      continue;
    }
    // table.* and [table].*
    if (IsNameToken() && (IsSymbol(".", 1) || IsSymbol("!", 1)) && IsSymbol("*", 2)) {
      out += Identifier();
      Next();
      Next();
      out += ".*";
      continue;
    }
    const std::size_t begin = Peek().offset;
    const NodeId e = Expression();
    const std::string value = Value(e);
    out += value;
    const std::string alias = OptionalAlias();
    if (!alias.empty()) {
      out += alias;
    } else if (!IsColumn(e)) {
      // SQLite names an expression by its text: the name stays the one the
      // statement was written with.
      const std::string_view source = SourceFrom(begin);
      // No alias was read, so SourceFrom ends at the expression's last token. That gives the
      // expression as written, with begin as its first offset.
      if (source != value) out += " AS " + BacktickQuoted(source);
    }
  }
  return out;
}

std::string JetTranslator::OrderTerms() {
  std::string out;
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    const NodeId e = Expression();
    if (!first) out += ", ";
    // Texts go through TextKey, as GROUP BY terms do; other values go through Value.
    out += IsText(e) ? TextKey(e) : Value(e);
    if (AcceptWord("desc")) out += " DESC";
    else if (AcceptWord("asc")) out += " ASC";
  }
  return out;
}

JetTranslator::FromClause JetTranslator::From() {
  FromClause out;
  JoinExpression(out);
  while (AcceptSymbol(",")) {
    out.sql += ", ";
    const std::size_t first = out.tables.size();
    JoinExpression(out);
    // The first table after each comma is marked ','. The size check skips the mark when the
    // expression added no table.
    if (first < out.tables.size()) out.tables[first].join.assign(1, ',');
  }
  return out;
}

// Each join's tables are appended after its join word, and the ON text is stored on the first
// table the join added.
void JetTranslator::JoinExpression(FromClause& out) {
  TablePrimary(out, "");
  for (;;) {
    std::string join;
    if (AcceptWord("inner")) join = "INNER";
    else if (AcceptWord("left")) join = "LEFT";
    else if (AcceptWord("right")) join = "RIGHT";
    else if (AcceptWord("full")) join = "FULL";
    else if (AcceptWord("cross")) join = "CROSS";
    else if (IsWord("join")) join = "INNER";
    else return;
    if (join != "INNER" && join != "CROSS") AcceptWord("outer");
    ExpectWord("join");
    out.sql += " " + join + " JOIN ";
    const std::size_t right = out.tables.size();
    TablePrimary(out, join);
    if (AcceptWord("on")) {
      const std::string on = Sql(Expression());
      out.sql += " ON " + on;
      if (right < out.tables.size()) out.tables[right].on = on;
    } else if (join != "CROSS") {
      // Only CROSS may go without ON.
      Fail("expected ON");
    }
  }
}

void JetTranslator::TablePrimary(FromClause& out, const std::string& join) {
  TableRef ref;
  ref.join = join;
  if (AcceptSymbol("(")) {
    if (IsWord("select")) {
      ref.sql = "(" + Select() + ")";
      ExpectSymbol(")");
      std::string alias;
      ref.sql += OptionalAlias(&alias);
      ref.alias = alias;
      // The qualifier is the text after the last ' AS ', that is, the alias as printed.
      ref.qualifier = ref.sql.substr(ref.sql.rfind(" AS ") + 4);
      out.sql += ref.sql;
      out.tables.push_back(std::move(ref));
      return;
    }
    // A join in parentheses: its tables join the flat list.
    out.sql += "(";
    const std::size_t first = out.tables.size();
    JoinExpression(out);
    // The first table inside the parentheses takes the join word of the whole group.
    if (first < out.tables.size()) out.tables[first].join = join;
    ExpectSymbol(")");
    out.sql += ")";
    return;
  }
  ref.name = QualifiedName();
  if (IsWord("in") && Peek(1).kind == JetTokenKind::Text) Unsupported("a table of another database (IN '...')");
  std::string alias;
  const std::string as = OptionalAlias(&alias);
  if (alias.empty()) {
    // Without an alias the table's own (last) name qualifies its columns.
    std::string_view last = ref.name;
    // For `db`.`Orders`, rfind finds the separator at 4 and substr(6) leaves `Orders`. A name of
    // one part stays whole.
    if (const std::size_t dot = last.rfind("`.`"); dot != std::string_view::npos) last = last.substr(dot + 2);
    // The quotes are stripped before lowering, so the key is orders while the qualifier keeps
    // `Orders`.
    alias = rtl::LowerCase(last.substr(1, last.size() - 2));
    ref.qualifier = std::string(last);
  } else {
    // With an alias, the qualifier is the alias text without its leading ' AS '.
    ref.qualifier = as.substr(4);
  }
  ref.alias = alias;
  ref.sql = ref.name + as;
  out.sql += ref.sql;
  out.tables.push_back(std::move(ref));
}

}  // namespace vesk::db
