#include "db/sql/jet_postgres_printer.h"

#include <cstdio>

#include "db/sql/jet_binder.h"
#include "db/sql/jet_functions.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::db::jet {

void PostgresPrinter::AppendName(std::string_view name, std::string& out) {
  out += '"';
  for (char c : rtl::LowerCase(name)) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void PostgresPrinter::PrintNameToken(const JetToken& token, std::string& out) const {
  AppendName(token.kind == JetTokenKind::Word ? std::string(token.text) : UnquoteSqlSection(token.text), out);
}

void PostgresPrinter::PrintCollated(std::string_view sql, std::string& out) const {
  out.append(1, '(').append(sql).append(") COLLATE ").append(kPostgresJetCollation);
}

std::string PostgresPrinter::DerivedAlias() const { return " AS jet_q" + std::to_string(++derived_); }

std::string PostgresPrinter::DateLiteral(double ole) {
  const rtl::DateParts d = rtl::DecodeDate(TDateTime(ole));
  const rtl::TimeParts t = rtl::DecodeTime(TDateTime(ole));
  char text[48];
  std::snprintf(text, sizeof text, "TIMESTAMP '%04d-%02d-%02d %02d:%02d:%02d'", d.year, d.month, d.day, t.hour,
                t.minute, t.second);
  return text;
}

// Null sorts first ascending and last descending, as in Jet (PostgreSQL
// would put it the other way round).
void PostgresPrinter::PrintDirection(OrderTerm::Direction direction, std::string& out) const {
  out += direction == OrderTerm::Direction::Desc ? " DESC NULLS LAST" : " NULLS FIRST";
}

bool PostgresPrinter::IsCondition(NodeId id) const {
  const ExprNode& node = tree_[id];
  switch (node.kind) {
    case ExprKind::Compare:
    case ExprKind::IsNull:
    case ExprKind::Like:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InSelect:
    case ExprKind::Exists:
    case ExprKind::Not:
      return true;
    case ExprKind::Paren:
      return IsCondition(node.a);
    case ExprKind::Binary:
      return node.op == BinaryOp::And || node.op == BinaryOp::Or || node.op == BinaryOp::Xor ||
             node.op == BinaryOp::Eqv || node.op == BinaryOp::Imp;
    default:
      return false;
  }
}

void PostgresPrinter::PrintValue(NodeId id, std::string& out) const {
  if (!IsCondition(id)) return Print(id, out);
  out += "(-((";
  Print(id, out);
  out += ")::integer))";
}

void PostgresPrinter::PrintCondition(NodeId id, std::string& out) const {
  if (IsCondition(id)) return Print(id, out);
  out += "((";
  Print(id, out);
  out += ") <> 0)";
}

void PostgresPrinter::Print(NodeId id, std::string& out) const {
  const ExprNode& node = tree_[id];
  switch (node.kind) {
    case ExprKind::Date:
      out += DateLiteral(node.date);
      return;
    case ExprKind::Parameter:
      out.append(1, '$').append(std::to_string(node.number));
      return;
    case ExprKind::Identity:
      out += "vesk_jet.identity()";
      return;
    default:
      SqlitePrinter::Print(id, out);
  }
}

void PostgresPrinter::PrintText(NodeId id, std::string& out) const {
  if (tree_[id].kind == ExprKind::Text) return Print(id, out);
  out += "vesk_jet.text_of(";
  PrintValue(id, out);
  out += ')';
}

void PostgresPrinter::PrintBinary(const ExprNode& node, std::string& out) const {
  // Truth tests of the operands' values: a condition reads as -1/0 first.
  const auto truths = [&](std::string_view open, std::string_view middle, std::string_view close) {
    out += open;
    PrintValue(node.a, out);
    out += middle;
    PrintValue(node.b, out);
    out += close;
  };
  const auto arithmetic = [&](NodeId id) {
    const ValueType t = tree_[id].type;
    return t == ValueType::Number || t == ValueType::Currency || t == ValueType::YesNo || t == ValueType::Logic;
  };
  switch (node.op) {
    case BinaryOp::Eqv:
      return truths("(((", ") <> 0) = ((", ") <> 0))");
    case BinaryOp::Imp:
      return truths("((NOT ((", ") <> 0)) OR ((", ") <> 0))");
    case BinaryOp::Xor:
      return truths("(((", ") <> 0) <> ((", ") <> 0))");
    case BinaryOp::Cat:
      out += "vesk_jet.cat(";
      PrintText(node.a, out);
      out += ", ";
      PrintText(node.b, out);
      out += ')';
      return;
    case BinaryOp::Add:
    case BinaryOp::Subtract:
      // Numbers known on both sides add as the engine's own; texts join;
      // dates and values of unknown type go to the function that decides
      // by the engine's types (a date and a number of days).
      if (arithmetic(node.a) && arithmetic(node.b)) return Infix(node.a, node.op == BinaryOp::Add ? "+" : "-", node.b, out);
      if (node.op == BinaryOp::Add && node.type == ValueType::Text) return Infix(node.a, "||", node.b, out);
      return Function(node.op == BinaryOp::Add ? "add" : "sub", node.a, node.b, out);
    default:
      SqlitePrinter::PrintBinary(node, out);
  }
}

// LIKE with Jet's wildcards through vesk_jet.like, letter case ignored. A
// plain prefix on a text column also gets the range of the prefix, which the
// column's index on the case-blind collation serves: from the prefix up to
// the prefix followed by U+FFFF, which the ICU root collation sorts last.
void PostgresPrinter::PrintLike(const ExprNode& node, std::string& out) const {
  std::string test = "vesk_jet.like((";
  Print(node.a, test);
  test += ")::text, ";
  Print(node.b, test);
  if (node.c != kNoNode) {
    test += ", ";
    Print(node.c, test);
  }
  test += ')';
  if (node.range && tree_[node.a].type == ValueType::Text) {
    const std::string value = Sql(node.a);
    const std::string prefix = LikePrefix(UnquoteSqlSection(tree_.Token(tree_[node.b].token).text));
    std::string low, high;
    PrintCollated(QuoteText(prefix), low);
    PrintCollated(QuoteText(prefix + "\xEF\xBF\xBF"), high);  // U+FFFF
    out.append("((").append(value).append(" >= ").append(low).append(" AND ").append(value).append(" < ");
    out.append(high).append(") AND ").append(test).append(1, ')');
    return;
  }
  if (node.negated) out.append("(NOT ").append(test).append(1, ')');
  else out += test;
}

void PostgresPrinter::PrintCall(const ExprNode& node, std::string& out) const {
  const std::string_view name = CallName(tree_.Token(node.token).text);
  if (SameWord(name, "isnull")) {
    out += "(-((";
    Print(tree_.Item(node, 0), out);
    out += " IS NULL)::integer))";
    return;
  }
  // Jet's statistical aggregates are the engine's own under other names.
  static constexpr std::pair<std::string_view, std::string_view> kAggregates[] = {
      {"stdev", "stddev_samp"}, {"stdevp", "stddev_pop"}, {"var", "var_samp"}, {"varp", "var_pop"}};
  for (const auto& [jet, engine] : kAggregates) {
    if (!SameWord(name, jet) || node.listSize != 1) continue;
    out.append(engine).append(1, '(');
    PrintValue(tree_.Item(node, 0), out);
    out += ')';
    return;
  }
  SqlitePrinter::PrintCall(node, out);
}

// TOP n as FETCH FIRST n ROWS WITH TIES over the ORDER BY; PERCENT counts the
// rows (the distinct ones with DISTINCT) first.
void PostgresPrinter::PrintTop(const Select& q, const std::string& items, const std::string& core,
                               std::string& out) const {
  const std::string top(q.top);
  if (q.orderBy.empty() && !q.percent) {
    out.append(" LIMIT ").append(top);
    return;
  }
  std::string count = top;
  if (q.percent) {
    const std::string rows = q.distinct ? "(SELECT DISTINCT " + items + core + ")" + DerivedAlias()
                                        : "(SELECT 1" + core + ")" + DerivedAlias();
    count = "(SELECT ceil(count(*) * (" + top + ") / 100.0)::bigint FROM " + rows + ")";
  }
  if (q.orderBy.empty()) out.append(" LIMIT ").append(count);
  else out.append(" FETCH FIRST ").append(count).append(" ROWS WITH TIES");
}

void PostgresPrinter::PrintTable(const TableRef& table, std::string& out) const {
  if (table.select >= 0) {
    out += '(';
    PrintSelect(table.select, out);
    out += ')';
  } else {
    PrintQualified(table.name, out);
  }
  if (table.alias.present()) {
    out += " AS ";
    PrintNameToken(tree_.Token(table.alias.token), out);
  } else if (table.select >= 0) {
    out += DerivedAlias();
  }
}

// Rows of the target that the join selects, by their row addresses.
std::string PostgresPrinter::PrintDelete(const Delete& del) const {
  const auto& tables = del.from.tables;
  if (tables.size() == 1 && tables.front().select < 0) return SqlitePrinter::PrintDelete(del);
  const TableRef& target = tables[del.target];
  std::string out = "DELETE FROM ";
  PrintQualified(target.name, out);
  out += " WHERE ctid IN (SELECT ";
  if (target.alias.present()) PrintNameToken(tree_.Token(target.alias.token), out);
  else PrintNameToken(tree_.Token(target.name.token + 2 * (target.name.parts - 1)), out);
  out += ".ctid FROM ";
  PrintFrom(del.from, out);
  if (del.where != kNoNode) {
    out += " WHERE ";
    PrintCondition(del.where, out);
  }
  return out + ")";
}

}  // namespace vesk::db::jet
