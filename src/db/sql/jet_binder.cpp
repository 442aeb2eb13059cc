#include "db/sql/jet_binder.h"

#include <algorithm>

#include "db/db_error.h"
#include "db/sql/jet_functions.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db::jet {

std::string LikePrefix(std::string_view pattern) {
  std::string prefix;
  for (char c : pattern) {
    if (c == '%' || c == '_' || c == '[') break;
    prefix += c;
  }
  return prefix.size() == pattern.size() ? std::string() : prefix;
}

void Binder::Bind() {
  for (; bound_ < tree_.nodes.size(); ++bound_) {
    MeasureDepth(bound_);
    BindNode(tree_.nodes[bound_]);
  }
}

void Binder::MeasureDepth(std::size_t id) {
  const ExprNode& node = tree_.nodes[id];
  std::uint32_t below = 0;
  const auto child = [&](NodeId c) {
    if (c != kNoNode) below = std::max(below, depth_[c]);
  };
  child(node.a);
  child(node.b);
  child(node.c);
  for (std::uint32_t i = 0; i < node.listSize; ++i) child(tree_.Item(node, i));
  // A subquery's expressions are printed inside it.
  if (node.kind == ExprKind::Subquery || node.kind == ExprKind::Exists || node.kind == ExprKind::InSelect)
    for (std::size_t i = node.first; i < id; ++i) below = std::max(below, depth_[i]);
  depth_.push_back(below + 1);
  if (depth_.back() > kMaxDepth)
    throw DbError(ErrorCategory::Statement,
                  "Jet SQL: an expression nests deeper than " + std::to_string(kMaxDepth) + " operators");
}

void Binder::ResolveDeclared(ExprNode& node) {
  if (declared_.empty() || node.count != 1) return;
  const JetToken& t = tree_.Token(node.token);
  const std::string name = t.kind == JetTokenKind::Name ? UnquoteSqlSection(t.text) : std::string(t.text);
  if (auto it = declared_.find(rtl::LowerCase(CallName(name))); it != declared_.end()) {
    node.kind = ExprKind::Parameter;
    node.number = it->second;
  }
}

void Binder::BindNode(ExprNode& node) {
  using enum ValueType;
  switch (node.kind) {
    case ExprKind::Number:
    case ExprKind::Date:
    case ExprKind::True:
    case ExprKind::False:
    case ExprKind::Negate:
      node.type = Number;
      return;
    case ExprKind::Text:
      node.type = Text;
      return;
    case ExprKind::Null:
    case ExprKind::Parameter:
    case ExprKind::Named:
    case ExprKind::Subquery:
    case ExprKind::Case:
    case ExprKind::Cast:
      node.type = Unknown;
      return;
    case ExprKind::Column:
      ResolveDeclared(node);
      node.type = Unknown;
      return;
    case ExprKind::Paren:
      node.type = TypeOf(node.a);
      return;
    case ExprKind::Exists:
    case ExprKind::Not:
    case ExprKind::IsNull:
      node.type = Logic;
      return;
    case ExprKind::Binary:
      switch (node.op) {
        case BinaryOp::Or:
        case BinaryOp::Xor:
        case BinaryOp::And:
          node.type = Logic;
          return;
        case BinaryOp::Cat:
        case BinaryOp::Concat:
          node.type = Text;
          return;
        case BinaryOp::Add: {
          // '+' adds numbers and joins texts; which one, a known operand
          // decides, else the values do when the statement runs. A condition
          // counts as the number it reads as.
          const auto side = [&](NodeId id) { return TypeOf(id) == Logic ? Number : TypeOf(id); };
          const ValueType a = side(node.a), b = side(node.b);
          node.type = a == Number || b == Number ? Number : a == Text || b == Text ? Text : Unknown;
          return;
        }
        default:
          node.type = Number;
          return;
      }
    case ExprKind::Compare:
      // Texts compare without regard to case. A column brings its own
      // collation; an explicit one is added only where a side is known to be
      // text, so number comparisons keep the index of their column.
      node.collate = IsText(node.a) || IsText(node.b);
      node.type = Logic;
      return;
    case ExprKind::Between:
      node.collate = IsText(node.a) || IsText(node.b) || IsText(node.c);
      node.type = Logic;
      return;
    case ExprKind::InList:
      node.collate = IsText(node.a);
      for (std::uint32_t i = 0; i < node.listSize; ++i) node.collate = node.collate || IsText(tree_.Item(node, i));
      node.type = Logic;
      return;
    case ExprKind::InSelect:
      node.collate = IsText(node.a);
      node.type = Logic;
      return;
    case ExprKind::Like: {
      const ExprNode& pattern = tree_[node.b];
      node.range = !node.negated && tree_[node.a].kind == ExprKind::Column && node.c == kNoNode &&
                   pattern.kind == ExprKind::Text &&
                   !LikePrefix(UnquoteSqlSection(tree_.Token(pattern.token).text)).empty();
      node.type = node.range || node.negated ? Logic : YesNo;
      return;
    }
    case ExprKind::Call:
      BindCall(node);
      return;
  }
}

void Binder::BindCall(ExprNode& node) {
  const std::string_view name = CallName(tree_.Token(node.token).text);
  const auto arg = [&](std::uint32_t i) { return tree_[tree_.Item(node, i)].type; };
  const int count = static_cast<int>(node.listSize);
  node.number = -1;
  if (SameWord(name, "iif")) {
    node.type = arg(1) == arg(2) ? arg(1) : ValueType::Unknown;
  } else if (SameWord(name, "switch") || SameWord(name, "choose")) {
    node.type = ValueType::Unknown;
  } else if (SameWord(name, "isnull")) {
    node.type = ValueType::YesNo;
  } else if (const JetFunction* f = FindJetFunction(name);
             f && !node.star && !node.distinct && count >= f->minArgs && count <= f->maxArgs) {
    node.type = f->result;
    node.number = 1;  // one of Jet's functions, not the engine's
  } else if (SameWord(name, "count")) {
    node.type = ValueType::Number;
  } else if ((SameWord(name, "min") || SameWord(name, "max")) && count == 1) {
    node.type = arg(0);
  } else {
    node.type = ValueType::Unknown;
  }
}

}  // namespace vesk::db::jet
