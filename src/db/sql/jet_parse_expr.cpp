// Jet expressions read into the tree: operators by precedence (OR, XOR; AND;
// NOT; comparisons, LIKE, BETWEEN, IN; '&'; '+' '-'; Mod; '\'; '*' '/'; unary
// minus; '^'), literals, names, calls, subqueries. What they mean is the
// binder's; how they read in SQLite, the printer's.

#include <string>

#include "db/sql/jet_dates.h"
#include "db/sql/jet_functions.h"
#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

using jet::BinaryOp;
using jet::ExprKind;
using jet::ExprNode;
using jet::kNoNode;

JetTranslator::NodeId JetTranslator::Node(ExprKind kind, NodeId a, NodeId b) {
  ExprNode node;
  node.kind = kind;
  node.a = a;
  node.b = b;
  return tree_.Add(node);
}

JetTranslator::NodeId JetTranslator::Binary(BinaryOp op, NodeId a, NodeId b) {
  ExprNode node;
  node.kind = ExprKind::Binary;
  node.op = op;
  node.a = a;
  node.b = b;
  return tree_.Add(node);
}

std::uint32_t JetTranslator::List(const std::vector<NodeId>& items) { return tree_.AddList(items.data(), items.size()); }

// The select index goes in `number`; `first` records the node count before the select is read, so
// the subquery's own nodes are those added from `first` up to this node.
JetTranslator::NodeId JetTranslator::Subquery(ExprKind kind) {
  ExprNode node;
  node.kind = kind;
  node.first = static_cast<std::uint32_t>(tree_.nodes.size());
  node.number = SelectQuery();
  return tree_.Add(node);
}

// ---- operators ------------------------------------------------------------------

JetTranslator::NodeId JetTranslator::Expression() {
  const Nested nested(*this);
  return OrExpr();
}

// OR, XOR, EQV and IMP share one level and group to the left: a OR b XOR c is (a OR b) XOR c.
JetTranslator::NodeId JetTranslator::OrExpr() {
  NodeId left = AndExpr();
  for (;;) {
    if (AcceptWord("or")) {
      left = Binary(BinaryOp::Or, left, AndExpr());
    } else if (AcceptWord("xor")) {
      left = Binary(BinaryOp::Xor, left, AndExpr());
    } else if (AcceptWord("eqv")) {
      left = Binary(BinaryOp::Eqv, left, AndExpr());
    } else if (AcceptWord("imp")) {
      left = Binary(BinaryOp::Imp, left, AndExpr());
    } else {
      return left;
    }
  }
}

JetTranslator::NodeId JetTranslator::AndExpr() {
  NodeId left = NotExpr();
  while (AcceptWord("and")) left = Binary(BinaryOp::And, left, NotExpr());
  return left;
}

// NOT recurses, so NOT NOT x works, and binds looser than comparisons: NOT a = b is NOT (a = b).
JetTranslator::NodeId JetTranslator::NotExpr() {
  if (AcceptWord("not")) {
    const Nested nested(*this);
    return Node(ExprKind::Not, NotExpr());
  }
  return Comparison();
}

// The loop groups comparisons and tests to the left: a = b IS NULL is (a = b) IS NULL.
JetTranslator::NodeId JetTranslator::Comparison() {
  NodeId left = Concatenation();
  for (;;) {
    const JetToken& t = Peek();
    if (t.kind == JetTokenKind::Symbol &&
        (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" || t.text == ">=" ||
         t.text == "!=" || t.text == "==")) {
      const auto op = static_cast<std::uint32_t>(pos_);
      Next();
      left = Node(ExprKind::Compare, left, Concatenation());
      // The comparison node records the operator's token position, from which the operator is
      // read.
      tree_[left].token = op;
      continue;
    }
    bool negated = false;
    // NOT is taken only when LIKE, BETWEEN or IN follows it, so any other NOT is left to NotExpr.
    if (IsWord("not") && (IsWord("like", 1) || IsWord("between", 1) || IsWord("in", 1))) {
      Next();
      negated = true;
    }
    if (AcceptWord("is")) {
      const bool isNot = AcceptWord("not");
      ExpectWord("null");
      left = Node(ExprKind::IsNull, left);
      tree_[left].negated = isNot;
    } else if (AcceptWord("like")) {
      left = Like(left, negated);
    } else if (AcceptWord("between")) {
      // The bounds are read at the concatenation level, so the first AND belongs to BETWEEN: x
      // BETWEEN 1 AND 5 AND y is (x BETWEEN 1 AND 5) AND y.
      const NodeId low = Concatenation();
      ExpectWord("and");
      const NodeId high = Concatenation();
      left = Node(ExprKind::Between, left, low);
      tree_[left].c = high;
      tree_[left].negated = negated;
    } else if (AcceptWord("in")) {
      ExpectSymbol("(");
      if (IsWord("select")) {
        const NodeId sub = Subquery(ExprKind::InSelect);
        // The tested value becomes the subquery node's first child.
        tree_[sub].a = left;
        left = sub;
      } else {
        std::vector<NodeId> items;
        for (bool first = true; first || AcceptSymbol(","); first = false) items.push_back(Expression());
        left = Node(ExprKind::InList, left);
        tree_[left].list = List(items);
        tree_[left].listSize = static_cast<std::uint32_t>(items.size());
      }
      ExpectSymbol(")");
      tree_[left].negated = negated;
    } else {
      if (negated) Fail("expected LIKE, BETWEEN or IN");
      return left;
    }
  }
}

JetTranslator::NodeId JetTranslator::Like(NodeId value, bool negated) {
  const NodeId pattern = Concatenation();
  NodeId escape = kNoNode;
  if (AcceptWord("escape")) escape = Concatenation();  // the engine's own clause
  const NodeId like = Node(ExprKind::Like, value, pattern);
  tree_[like].c = escape;
  tree_[like].negated = negated;
  return like;
}

// '&' and '||' share one level and group to the left, each kept as its own operator.
JetTranslator::NodeId JetTranslator::Concatenation() {
  NodeId left = Additive();
  // '&' joins texts; '||' is the engine's own, which statements of the library use.
  for (;;) {
    if (AcceptSymbol("&")) left = Binary(BinaryOp::Cat, left, Additive());
    else if (AcceptSymbol("||")) left = Binary(BinaryOp::Concat, left, Additive());
    else return left;
  }
}

JetTranslator::NodeId JetTranslator::Additive() {
  NodeId left = Modulo();
  for (;;) {
    if (AcceptSymbol("+")) left = Binary(BinaryOp::Add, left, Modulo());
    else if (AcceptSymbol("-")) left = Binary(BinaryOp::Subtract, left, Modulo());
    else return left;
  }
}

JetTranslator::NodeId JetTranslator::Modulo() {
  NodeId left = IntegerDivision();
  while (AcceptWord("mod")) left = Binary(BinaryOp::Mod, left, IntegerDivision());
  return left;
}

JetTranslator::NodeId JetTranslator::IntegerDivision() {
  NodeId left = Multiplicative();
  while (AcceptSymbol("\\")) left = Binary(BinaryOp::IntDivide, left, Multiplicative());
  return left;
}

JetTranslator::NodeId JetTranslator::Multiplicative() {
  NodeId left = Unary();
  for (;;) {
    if (AcceptSymbol("*")) left = Binary(BinaryOp::Multiply, left, Unary());
    else if (AcceptSymbol("/")) left = Binary(BinaryOp::Divide, left, Unary());
    else return left;
  }
}

// A unary plus is dropped; a unary minus binds looser than '^', so -2^2 is -(2^2).
JetTranslator::NodeId JetTranslator::Unary() {
  if (!IsSymbol("-") && !IsSymbol("+")) return Power();
  const Nested nested(*this);
  if (AcceptSymbol("-")) return Node(ExprKind::Negate, Unary());
  Next();
  return Unary();
}

JetTranslator::NodeId JetTranslator::Power() {
  NodeId left = Primary();
  while (AcceptSymbol("^")) {
    // '^' groups to the left, and its right side may carry one minus of its own: 2^3^2 is (2^3)^2,
    // and 2^-1 is 2^(-1).
    const NodeId right = AcceptSymbol("-") ? Node(ExprKind::Negate, Primary()) : Primary();
    left = Binary(BinaryOp::Power, left, right);
  }
  return left;
}

// ---- operands -------------------------------------------------------------------

JetTranslator::NodeId JetTranslator::Literal() {
  const JetToken& t = Peek();
  ExprNode node;
  // The node keeps the token's position; number and text values are read from the token later.
  node.token = static_cast<std::uint32_t>(pos_);
  switch (t.kind) {
    case JetTokenKind::Number:
      node.kind = ExprKind::Number;
      break;
    case JetTokenKind::Text:
      node.kind = ExprKind::Text;
      break;
    case JetTokenKind::Date: {
      // The two '#' are stripped before the date is parsed.
      const auto dt = ParseJetDateLiteral(t.text.substr(1, t.text.size() - 2));
      if (!dt) Fail("invalid date literal " + std::string(t.text) + " (expected #m/d/yyyy#, #yyyy-mm-dd# or #hh:nn:ss#)");
      node.kind = ExprKind::Date;
      node.date = dt->Value();
      break;
    }
    default:  // a parameter
      // Only a bare '?' is numbered, 1, 2, 3 in reading order; ?3, :name and @name become Named
      // nodes.
      if (t.text == "?") {
        node.kind = ExprKind::Parameter;
        node.number = ++positional_;
      } else {
        node.kind = ExprKind::Named;
      }
      break;
  }
  Next();
  return tree_.Add(node);
}

JetTranslator::NodeId JetTranslator::Primary() {
  const JetToken& t = Peek();
  switch (t.kind) {
    case JetTokenKind::Number:
    case JetTokenKind::Text:
    case JetTokenKind::Date:
    case JetTokenKind::Parameter:
      return Literal();
    case JetTokenKind::Symbol:
      // @@identity is the symbol '@' followed by the parameter "@identity"; the offset check
      // accepts it only when the two are written together.
      if (IsSymbol("@") && Peek(1).kind == JetTokenKind::Parameter && SameWord(Peek(1).text, "@identity") &&
          Peek(1).offset == t.offset + 1) {
        Next();
        Next();
        return Node(ExprKind::Identity);
      }
      if (AcceptSymbol("(")) {
        if (IsWord("select")) {
          const NodeId sub = Subquery(ExprKind::Subquery);
          ExpectSymbol(")");
          return sub;
        }
        const NodeId inner = Expression();
        // A comma inside parentheses here is a row of values, which this parser reads only after
        // IN.
        if (AcceptSymbol(",")) Fail("a list of values is allowed only after IN");
        ExpectSymbol(")");
        return Node(ExprKind::Paren, inner);
      }
      Fail("expected a value");
    case JetTokenKind::Name:
      return NameExpression();
    case JetTokenKind::Word:
      break;
    case JetTokenKind::End:
      Fail("expected a value");
  }

  if (AcceptWord("true")) return Node(ExprKind::True);
  if (AcceptWord("false")) return Node(ExprKind::False);
  if (AcceptWord("null")) return Node(ExprKind::Null);
  if (IsWord("exists") && IsSymbol("(", 1)) {
    Next();
    Next();
    const NodeId sub = Subquery(ExprKind::Exists);
    ExpectSymbol(")");
    return sub;
  }
  if (AcceptWord("case")) {  // not Jet's, but SQLite's own statements of the library use it
    // A CASE has an operand unless WHEN follows at once; the arms are stored as condition, result,
    // condition, result in one list.
    const NodeId operand = IsWord("when") ? kNoNode : Expression();
    std::vector<NodeId> arms;
    while (AcceptWord("when")) {
      arms.push_back(Expression());
      ExpectWord("then");
      arms.push_back(Expression());
    }
    const NodeId otherwise = AcceptWord("else") ? Expression() : kNoNode;
    ExpectWord("end");
    const NodeId node = Node(ExprKind::Case, operand);
    tree_[node].c = otherwise;
    tree_[node].list = List(arms);
    tree_[node].listSize = static_cast<std::uint32_t>(arms.size());
    return node;
  }
  if (IsWord("cast") && IsSymbol("(", 1)) {
    Next();
    Next();
    const NodeId value = Expression();
    ExpectWord("as");
    // The target type is kept as the range of tokens up to ')', not parsed.
    const auto first = static_cast<std::uint32_t>(pos_);
    while (!IsSymbol(")") && Peek().kind != JetTokenKind::End) Next();
    const auto count = static_cast<std::uint32_t>(pos_) - first;
    ExpectSymbol(")");
    const NodeId node = Node(ExprKind::Cast, value);
    tree_[node].token = first;
    tree_[node].count = count;
    return node;
  }
  // Left, Right and Asc are functions too, not only clause words.
  if (IsSymbol("(", 1) && (IsWord("left") || IsWord("right") || IsWord("asc") || !IsReserved())) return Call();
  if (IsReserved()) Fail("expected a value");
  return NameExpression();
}

JetTranslator::NodeId JetTranslator::NameExpression() {
  ExprNode node;
  node.kind = ExprKind::Column;
  node.token = static_cast<std::uint32_t>(pos_);
  // The column records the current scope for the binder.
  node.scope = scope_;
  node.count = Name().parts;
  if (IsSymbol(".") && IsSymbol("*", 1)) Fail("'.*' is allowed only in the list of a SELECT");
  return tree_.Add(node);
}

JetTranslator::NodeId JetTranslator::Call() {
  ExprNode node;
  node.kind = ExprKind::Call;
  node.token = static_cast<std::uint32_t>(pos_);
  // The '$' is removed first, so Left$ and Left are checked alike.
  const std::string_view name = jet::CallName(Next().text);
  ExpectSymbol("(");
  std::vector<NodeId> args;
  // COUNT(*) sets `star` and has no arguments; DISTINCT is read only before the first argument.
  if (AcceptSymbol("*")) {
    node.star = true;
  } else if (!IsSymbol(")")) {
    node.distinct = AcceptWord("distinct");
    for (bool first = true; first || AcceptSymbol(","); first = false) args.push_back(Expression());
  }
  ExpectSymbol(")");
  const std::size_t count = args.size();
  // Only IIf, Switch, Choose and IsNull are counted here; other functions' argument counts are not
  // checked in this method.
  if (SameWord(name, "iif") && count != 3) Fail("IIf takes three arguments");
  // Switch needs condition, value pairs: Switch(a, 1, b, 2) has four arguments.
  if (SameWord(name, "switch") && (count == 0 || count % 2 != 0))
    Fail("Switch takes pairs of a condition and a value");
  if (SameWord(name, "choose") && count < 2) Fail("Choose takes an index and at least one value");
  if (SameWord(name, "isnull") && count != 1) Fail("IsNull takes one argument");
  node.list = List(args);
  node.listSize = static_cast<std::uint32_t>(count);
  return tree_.Add(node);
}

}  // namespace vesk::db
