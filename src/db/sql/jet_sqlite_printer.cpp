/*
 * Prints expressions for SqlitePrinter. Print walks the ExprNode tree by kind; PrintValue gives
 * the Jet value form of a node, and PrintCondition the form tested as true or false. Operators,
 * comparisons, LIKE and calls go through virtual hooks that PostgresPrinter overrides. Function
 * names take FunctionPrefix, and case-blind comparisons use the JETNOCASE collation. Every method
 * appends to `out` and never clears it.
 */
#include "db/sql/jet_sqlite_printer.h"

#include "db/sql/jet_binder.h"
#include "db/sql/jet_functions.h"
#include "db/sql/sql_text.h"
#include "rtl/float_text.h"

namespace vesk::db::jet {
namespace {

constexpr std::string_view kCollate = " COLLATE JETNOCASE";
// The text after " COLLATE " (9 characters) must equal kJetCollation, so the printed name and the
// one defined elsewhere cannot drift apart.
static_assert(kCollate.substr(9) == kJetCollation);

}  // namespace

void SqlitePrinter::AppendCollated(std::string_view sql, std::string& out) {
  // "a + b" becomes "(a + b) COLLATE JETNOCASE". The parentheses make the collation cover the
  // whole expression, not just its last operand.
  out.append(1, '(').append(sql).append(1, ')').append(kCollate);
}

void SqlitePrinter::AppendName(const JetToken& token, std::string& out) {
  // A bracketed or quoted Name token is unquoted first. A bare Word is quoted as written.
  out += token.kind == JetTokenKind::Name ? BacktickQuoted(UnquoteSqlSection(token.text)) : BacktickQuoted(token.text);
}

void SqlitePrinter::PrintValue(NodeId id, std::string& out) const {
  // A true comparison yields 1 in SQLite, so negating it gives Jet's -1, while false stays 0. For
  // example, a = b prints "(-((a = b)))".
  if (tree_[id].type != ValueType::Logic) return Print(id, out);
  out += "(-(";
  Print(id, out);
  out += "))";
}

// A value joined by '&': a date reads as its date text, as Jet writes a Date.
void SqlitePrinter::PrintJoined(NodeId id, std::string& out) const {
  // A Date operand becomes, for example, "jet_format(d, 'General Date')" under the SQLite prefix.
  if (tree_[id].type != ValueType::Date) return PrintValue(id, out);
  out.append(FunctionPrefix()).append("format(");
  PrintValue(id, out);
  out += ", 'General Date')";
}

void SqlitePrinter::Function(std::string_view name, NodeId a, NodeId b, std::string& out) const {
  out.append(FunctionPrefix()).append(name).append(1, '(');
  PrintValue(a, out);
  out += ", ";
  PrintValue(b, out);
  out += ')';
}

void SqlitePrinter::Infix(NodeId a, std::string_view op, NodeId b, std::string& out) const {
  out += '(';
  PrintValue(a, out);
  out.append(1, ' ').append(op).append(1, ' ');
  PrintValue(b, out);
  out += ')';
}

// Print writes each node in its own form. Callers that need a Jet value or a condition go through
// PrintValue or PrintCondition instead.
void SqlitePrinter::Print(NodeId id, std::string& out) const {
  const ExprNode& node = tree_[id];
  switch (node.kind) {
    case ExprKind::Number:
    case ExprKind::Named:
      out += tree_.Token(node.token).text;
      return;
    case ExprKind::Text: {
      const std::string_view text = tree_.Token(node.token).text;
      // A text token already in single quotes is copied as is. Any other quoting is removed and
      // the text is requoted with QuoteText.
      if (text.front() == '\'') out += text;
      else out += QuoteText(UnquoteSqlSection(text));
      return;
    }
    case ExprKind::Date:
      // A date literal prints as its number (node.date), in the shortest text that reads back as
      // the same double.
      out += rtl::ShortestText(node.date);
      return;
    case ExprKind::True:
      out += "-1";
      return;
    case ExprKind::False:
      out += '0';
      return;
    case ExprKind::Null:
      out += "NULL";
      return;
    case ExprKind::Parameter:
      // Parameters print as "?N" with the number the parser gave them.
      out.append(1, '?').append(std::to_string(node.number));
      return;
    case ExprKind::Column:
      PrintName(node, out);
      return;
    case ExprKind::Paren:
      out += '(';
      Print(node.a, out);
      out += ')';
      return;
    case ExprKind::Subquery:
      out += '(';
      PrintSelect(node.number, out);
      out += ')';
      return;
    case ExprKind::Exists:
      out += "EXISTS (";
      PrintSelect(node.number, out);
      out += ')';
      return;
    case ExprKind::Negate:
      out += "(- ";
      PrintValue(node.a, out);
      out += ')';
      return;
    case ExprKind::Not:
      out += "(NOT ";
      PrintCondition(node.a, out);
      out += ')';
      return;
    case ExprKind::Binary:
      PrintBinary(node, out);
      return;
    case ExprKind::Compare:
      PrintCompare(node, out);
      return;
    case ExprKind::IsNull:
      // Print is used rather than PrintValue, since IS NULL only checks the operand for Null and
      // needs no -1/0 form.
      out += '(';
      Print(node.a, out);
      out += node.negated ? " IS NOT NULL)" : " IS NULL)";
      return;
    case ExprKind::Like:
      PrintLike(node, out);
      return;
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InSelect:
      PrintMembership(node, out);
      return;
    case ExprKind::Case:
      PrintCase(node, out);
      return;
    case ExprKind::Cast:
      out += "CAST(";
      Print(node.a, out);
      out += " AS";
      for (std::uint32_t i = 0; i < node.count; ++i) out.append(1, ' ').append(tree_.Token(node.token + i).text);
      out += ')';
      return;
    case ExprKind::Call:
      PrintCall(node, out);
      return;
    case ExprKind::Identity:
      out += "last_insert_rowid()";
      return;
  }
}

void SqlitePrinter::PrintName(const ExprNode& node, std::string& out) const {
  PrintQualified(NameRef{node.token, node.count}, out);
}

void SqlitePrinter::Around(const ExprNode& node, std::string_view open, std::string_view middle,
                           std::string_view close, std::string& out) const {
  out += open;
  PrintCondition(node.a, out);
  out += middle;
  PrintCondition(node.b, out);
  out += close;
}

void SqlitePrinter::PrintBinary(const ExprNode& node, std::string& out) const {
  switch (node.op) {
    case BinaryOp::Eqv:  // both true or both false (Null when either is)
      // Each side is first reduced to 0 or 1 by "<> 0", so -1 and 5 both count as true and Eqv(-1,
      // 5) is true.
      return Around(node, "(((", ") <> 0) = ((", ") <> 0))", out);
    case BinaryOp::Imp:  // false only when a is true and b false (Null as Jet has it)
      return Around(node, "((NOT ((", ") <> 0)) OR ((", ") <> 0))", out);
    case BinaryOp::Or:
      return Around(node, "(", " OR ", ")", out);
    case BinaryOp::And:
      return Around(node, "(", " AND ", ")", out);
    case BinaryOp::Xor:
      return Around(node, "(((", ") <> 0) <> ((", ") <> 0))", out);
    case BinaryOp::Cat:  // Null counts as an empty text (Null & Null is Null)
      out.append(FunctionPrefix()).append("cat(");
      PrintJoined(node.a, out);
      out += ", ";
      PrintJoined(node.b, out);
      out += ')';
      return;
    case BinaryOp::Concat:
      return Infix(node.a, "||", node.b, out);
    case BinaryOp::Add:
      // The binder typed the sum: numbers add, texts join, else the values decide.
      if (IsNumeric(node.type)) return Infix(node.a, "+", node.b, out);
      if (node.type == ValueType::Text) return Infix(node.a, "||", node.b, out);
      return Function("add", node.a, node.b, out);
    case BinaryOp::Subtract:
      return Infix(node.a, "-", node.b, out);
    case BinaryOp::Mod:
      return Function("mod", node.a, node.b, out);
    case BinaryOp::IntDivide:
      return Function("intdiv", node.a, node.b, out);
    case BinaryOp::Multiply:
      return Infix(node.a, "*", node.b, out);
    case BinaryOp::Divide:  // always a float division
      return Function("div", node.a, node.b, out);
    case BinaryOp::Power:
      return Function("pow", node.a, node.b, out);
  }
}

void SqlitePrinter::PrintCompare(const ExprNode& node, std::string& out) const {
  // A nonzero truth marks a value tested as a condition. Truth 1 prints "(c <> 0)", and any other
  // nonzero value prints "(c = 0)".
  if (node.truth != 0) {
    out += '(';
    Print(node.c, out);
    out += node.truth == 1 ? " <> 0)" : " = 0)";
    return;
  }
  const std::string_view written = tree_.Token(node.token).text;
  // The written "!=" and "==" become SQL's "<>" and "=". Every other operator passes unchanged.
  const std::string_view op = written == "!=" ? "<>" : written == "==" ? "=" : written;
  out += '(';
  PrintValue(node.a, out);
  out.append(1, ' ').append(op).append(1, ' ');
  // A single COLLATE on the right operand is enough to set the collation SQLite uses for the
  // comparison.
  if (node.collate) PrintCollated(Value(node.b), out);
  else PrintValue(node.b, out);
  out += ')';
}

// Prints the left operand of BETWEEN and IN, collated when the binder marked the test as
// case-blind.
void SqlitePrinter::PrintCompared(const ExprNode& node, std::string& out) const {
  if (node.collate) PrintCollated(Value(node.a), out);
  else PrintValue(node.a, out);
}

void SqlitePrinter::PrintMembership(const ExprNode& node, std::string& out) const {
  out += '(';
  PrintCompared(node, out);
  if (node.negated) out += " NOT";
  if (node.kind == ExprKind::Between) {
    out += " BETWEEN ";
    PrintValue(node.b, out);
    out += " AND ";
    PrintValue(node.c, out);
    out += ')';
    return;
  }
  out += " IN (";
  if (node.kind == ExprKind::InSelect) {
    PrintSelect(node.number, out);
  } else {
    for (std::uint32_t i = 0; i < node.listSize; ++i) {
      if (i > 0) out += ", ";
      PrintValue(tree_.Item(node, i), out);
    }
  }
  out += "))";
}

// LIKE with the ANSI-92 wildcards %, _ and [...], letter case ignored. A
// literal pattern with a plain prefix ('abc%') on a column also gets the
// index range of the prefix, which the engine cannot derive from a
// registered function: texts from the prefix up to the prefix followed by
// the highest character; numbers (which sort before texts) are searched
// separately when the prefix starts like a number and the column may hold
// numbers.
void SqlitePrinter::PrintLike(const ExprNode& node, std::string& out) const {
  std::string test = std::string(FunctionPrefix()) + "like(";
  Print(node.a, test);
  test += ", ";
  Print(node.b, test);
  if (node.c != kNoNode) {
    test += ", ";
    Print(node.c, test);
  }
  test += ')';
  // For the pattern 'abc%' on column t, this prints "((t >= 'abc' COLLATE JETNOCASE AND t <
  // 'abc<U+10FFFF>' COLLATE JETNOCASE) AND jet_like(t, 'abc%'))".
  if (node.range) {
    const std::string value = Sql(node.a);
    const std::string prefix = LikePrefix(UnquoteSqlSection(tree_.Token(tree_[node.b].token).text));
    const std::string low = QuoteText(prefix).append(kCollate);
    const std::string high = QuoteText(prefix + "\xF4\x8F\xBF\xBF").append(kCollate);  // U+10FFFF
    std::string range = value + " >= " + low + " AND " + value + " < " + high;
    const char c = prefix.front();
    // A prefix that starts with a digit, sign, '.' or space could match a number's text. Since
    // numbers sort before every text, "t < ''" adds them all back, and the like test then filters
    // them.
    if (!tree_[node.a].textOnly && ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ' '))
      range = "(" + range + ") OR " + value + " < ''" + std::string(kCollate);
    out.append("((").append(range).append(") AND ").append(test).append(1, ')');
    return;
  }
  if (node.negated) out.append("(NOT ").append(test).append(1, ')');
  else out += test;
}

void SqlitePrinter::PrintCase(const ExprNode& node, std::string& out) const {
  out += "CASE";
  if (node.a != kNoNode) {
    out += ' ';
    Print(node.a, out);
  }
  // Items come as WHEN/THEN pairs. A trailing unpaired item is not printed, and ELSE comes from
  // node.c.
  for (std::uint32_t i = 0; i + 1 < node.listSize; i += 2) {
    out += " WHEN ";
    Print(tree_.Item(node, i), out);
    out += " THEN ";
    Print(tree_.Item(node, i + 1), out);
  }
  if (node.c != kNoNode) {
    out += " ELSE ";
    Print(node.c, out);
  }
  out += " END";
}

void SqlitePrinter::PrintCall(const ExprNode& node, std::string& out) const {
  const std::string_view written = tree_.Token(node.token).text;
  const std::string_view name = CallName(written);
  const bool iif = SameWord(name, "iif"), choose = SameWord(name, "choose"), isNull = SameWord(name, "isnull");
  const bool switchCall = SameWord(name, "switch");
  // Values are Jet's values; the conditions of IIf and Switch stay conditions.
  const auto arg = [&](std::uint32_t i, std::string& to) {
    // IsNull's argument is printed raw, because it is only tested with IS NULL.
    const bool condition = (iif && i == 0) || (switchCall && i % 2 == 0) || isNull;
    if (condition && !isNull) PrintCondition(tree_.Item(node, i), to);
    else if (condition) Print(tree_.Item(node, i), to);
    else PrintValue(tree_.Item(node, i), to);
  };
  const auto args = [&](std::string& to) {
    for (std::uint32_t i = 0; i < node.listSize; ++i) {
      if (i > 0) to += ", ";
      arg(i, to);
    }
  };
  if (iif || switchCall) {
    out += "(CASE";
    // IIf(c, a, b) becomes "(CASE WHEN c THEN a ELSE b END)". Switch(c1, v1, c2, v2) becomes
    // "(CASE WHEN c1 THEN v1 WHEN c2 THEN v2 END)", which is Null when no condition holds.
    for (std::uint32_t i = 0; i < node.listSize; i += 2) {
      if (iif && i == 2) {
        out += " ELSE ";
        arg(2, out);
        break;
      }
      out += " WHEN ";
      arg(i, out);
      out += " THEN ";
      arg(i + 1, out);
    }
    out += " END)";
  } else if (choose) {
    // Choose(i, a, b) becomes "(CASE CAST(i AS INTEGER) WHEN 1 THEN a WHEN 2 THEN b END)". CAST
    // truncates, so 2.7 picks b, and an index outside 1 to 2 gives Null.
    out += "(CASE CAST(";
    arg(0, out);
    out += " AS INTEGER)";
    for (std::uint32_t i = 1; i < node.listSize; ++i) {
      out.append(" WHEN ").append(std::to_string(i)).append(" THEN ");
      arg(i, out);
    }
    out += " END)";
  } else if (isNull) {
    // IsNull(x) becomes "(-(x IS NULL))", which is -1 or 0.
    out += "(-(";
    arg(0, out);
    out += " IS NULL))";
  } else if (node.number > 0) {  // one of Jet's functions, registered as jet_<name>
    out += FunctionPrefix();
    // Only ASCII letters are lowered, so "Left" prints as the prefix followed by "left".
    for (char c : name) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    out += '(';
    args(out);
    // Format without a pattern writes a date as Jet's general date.
    if (node.listSize == 1 && SameWord(name, "format") && tree_[tree_.Item(node, 0)].type == ValueType::Date)
      out += ", 'General Date'";
    out += ')';
  } else {  // Count, Sum, Avg, Min, Max and the engine's own functions
    // The name keeps its written case, and DISTINCT or * stay where Jet wrote them.
    out.append(written).append(1, '(');
    if (node.distinct) out += "DISTINCT ";
    if (node.star) out += '*';
    else args(out);
    out += ')';
  }
}

}  // namespace vesk::db::jet
