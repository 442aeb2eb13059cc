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

namespace {

std::string NameOf(const JetToken& t) {
  return t.kind == JetTokenKind::Name ? UnquoteSqlSection(t.text) : std::string(t.text);
}

// A qualifier as the statement writes it against a table's alias or name:
// letter case ignored, Cyrillic too (ASCII first, which is nearly always).
bool SameQualifier(std::string_view a, std::string_view b) {
  if (SameAsciiName(a, b)) return true;
  if (a.size() != b.size()) return false;
  for (char c : a)
    if (static_cast<unsigned char>(c) >= 0x80) return rtl::SameText(a, b);
  return false;
}

}  // namespace

const SchemaTable* Binder::Table(std::string_view name) {
  if (schema_ == nullptr) return nullptr;
  const SchemaTable* table = schema_->Table(name);
  const std::uint64_t signature = table ? table->signature : 0;
  bool known = false;
  for (const SchemaDependency& d : read_) known = known || SameAsciiName(d.table, name);
  if (!known) read_.push_back({std::string(name), signature});
  return table;
}

const std::vector<Binder::ScopeTable>& Binder::Tables(int scope) {
  const auto index = static_cast<std::size_t>(scope);
  if (scopes_.size() <= index) {
    scopes_.resize(tree_.scopes.size());
    scopeRead_.resize(tree_.scopes.size());
  }
  if (scopeRead_[index]) return scopes_[index];
  scopeRead_[index] = true;
  const int select = tree_.scopes[index].select;
  const FromClause& from = select >= 0 ? tree_.selects[static_cast<std::size_t>(select)].from : tree_.changed;
  for (const TableRef& t : from.tables) {
    ScopeTable table;
    if (t.select < 0) {
      const std::string name = NameOf(tree_.Token(t.name.token + 2 * (t.name.parts - 1)));
      table.columns = Table(name);
      table.qualifier = t.alias.present() ? NameOf(tree_.Token(t.alias.token)) : name;
    } else if (t.alias.present()) {
      table.qualifier = NameOf(tree_.Token(t.alias.token));
    }
    scopes_[index].push_back(std::move(table));
  }
  return scopes_[index];
}

// The column a name stands for: qualified, in the table of that name or
// alias; else in the first table of the query that has it; else in the
// queries around it.
const SchemaColumn* Binder::FindColumn(const ExprNode& node) {
  if (schema_ == nullptr || node.scope < 0 || node.count > 2) return nullptr;
  const JetToken& last = tree_.Token(node.token + 2 * (node.count - 1));
  const std::string column = NameOf(last);
  std::string qualifier;
  if (node.count == 2) qualifier = NameOf(tree_.Token(node.token));
  for (int scope = node.scope; scope >= 0; scope = tree_.scopes[static_cast<std::size_t>(scope)].parent) {
    for (const ScopeTable& t : Tables(scope)) {
      if (!qualifier.empty()) {
        if (!SameQualifier(t.qualifier, qualifier)) continue;
        return t.columns ? t.columns->Find(column) : nullptr;
      }
      if (t.columns == nullptr) continue;
      if (const SchemaColumn* c = t.columns->Find(column)) return c;
    }
  }
  return nullptr;
}

// Access writes Yes and No for True and False. A bare name is one
// of them only when no table of the statement has such a column; while a
// table's columns are unknown (a derived table, no schema), it stays a name.
std::optional<bool> Binder::YesNoConstant(const ExprNode& node) {
  if (node.count != 1) return std::nullopt;
  const JetToken& t = tree_.Token(node.token);
  if (t.kind != JetTokenKind::Word) return std::nullopt;
  bool truth = false;
  if (SameAsciiName(t.text, "yes"))
    truth = true;
  else if (!SameAsciiName(t.text, "no"))
    return std::nullopt;
  const std::string name(t.text);
  for (int scope = node.scope; scope >= 0; scope = tree_.scopes[static_cast<std::size_t>(scope)].parent)
    for (const ScopeTable& table : Tables(scope))
      if (table.columns == nullptr || table.columns->Find(name) != nullptr) return std::nullopt;
  return truth;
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
    case ExprKind::True:
    case ExprKind::False:
    case ExprKind::Identity:
      node.type = Number;
      return;
    case ExprKind::Date:
      node.type = Date;
      return;
    case ExprKind::Negate:
      node.type = IsNumeric(TypeOf(node.a)) ? TypeOf(node.a) : Number;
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
      if (node.kind != ExprKind::Column) return;
      if (const std::optional<bool> truth = YesNoConstant(node)) {
        node.kind = *truth ? ExprKind::True : ExprKind::False;
        node.type = Number;
        return;
      }
      if (const SchemaColumn* c = FindColumn(node)) {
        node.type = c->type;
        node.declared = true;
        node.textOnly = c->textOnly;
      }
      return;
    case ExprKind::Paren:
      node.type = TypeOf(node.a);
      node.declared = tree_[node.a].declared;
      return;
    case ExprKind::Exists:
    case ExprKind::Not:
    case ExprKind::IsNull:
      node.type = Logic;
      return;
    case ExprKind::Binary:
      switch (node.op) {
        case BinaryOp::Imp:
        case BinaryOp::Eqv:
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
          // counts as the number it reads as. A date plus days is a date,
          // currency plus a number currency.
          const auto side = [&](NodeId id) { return TypeOf(id) == Logic ? Number : TypeOf(id); };
          const ValueType a = side(node.a), b = side(node.b);
          if (IsNumeric(a) || IsNumeric(b))
            node.type = a == Date || b == Date ? Date : a == Currency || b == Currency ? Currency : Number;
          else
            node.type = a == Text || b == Text ? Text : Unknown;
          return;
        }
        case BinaryOp::Subtract: {
          // A date less days is a date; the days between two dates a number.
          const ValueType a = TypeOf(node.a), b = TypeOf(node.b);
          node.type = a == Date ? (b == Date ? Number : Date) : a == Currency || b == Currency ? Currency : Number;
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
      node.collate = IsText(node.a) || IsText(node.b) || TextMarker(node.a, node.b) || TextMarker(node.b, node.a);
      node.type = Logic;
      BindTruth(node);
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

// A literal's truth as Jet has it: True and -1 true, False and 0 false;
// nullopt for other values.
std::optional<bool> Binder::LiteralTruth(NodeId id) const {
  const ExprNode& n = tree_[id];
  if (n.kind == ExprKind::True) return true;
  if (n.kind == ExprKind::False) return false;
  if (n.kind == ExprKind::Number && tree_.Token(n.token).text == "0") return false;
  if (n.kind == ExprKind::Negate && tree_[n.a].kind == ExprKind::Number && tree_.Token(tree_[n.a].token).text == "1")
    return true;
  return std::nullopt;
}

// A Yes/No column compared with a truth (= True, <> False, = -1, = 0): any
// non-zero value is True. Jet stores True as -1, but the library's own
// statements (and other workstations' on the same file) write and compare
// 1, so values stay as written and the comparison reads them as truths.
void Binder::BindTruth(ExprNode& node) {
  const std::string_view op = tree_.Token(node.token).text;
  const bool equal = op == "=" || op == "==";
  if (!equal && op != "<>" && op != "!=") return;
  const auto yesNoColumn = [&](NodeId id) {
    return tree_[id].kind == ExprKind::Column && tree_[id].type == ValueType::YesNo;
  };
  NodeId column = kNoNode, value = kNoNode;
  if (yesNoColumn(node.a)) column = node.a, value = node.b;
  else if (yesNoColumn(node.b)) column = node.b, value = node.a;
  if (column == kNoNode) return;
  const std::optional<bool> truth = LiteralTruth(value);
  if (!truth) return;
  node.c = column;
  node.truth = *truth == equal ? 1 : 2;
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
    // Nz, First and Last give their argument's kind of value.
    const bool same = count == 1 || (count == 2 && arg(0) == arg(1));
    node.type = f->result == ValueType::Unknown && same ? arg(0) : f->result;
    node.number = 1;  // one of Jet's functions, not the engine's
  } else if (SameWord(name, "count")) {
    node.type = ValueType::Number;
  } else if ((SameWord(name, "min") || SameWord(name, "max")) && count == 1) {
    node.type = arg(0);
    node.declared = tree_[tree_.Item(node, 0)].declared;
  } else if (SameWord(name, "sum") && count == 1 && IsNumeric(arg(0))) {
    node.type = arg(0) == ValueType::Currency ? ValueType::Currency : ValueType::Number;
  } else {
    node.type = ValueType::Unknown;
  }
}

}  // namespace vesk::db::jet
