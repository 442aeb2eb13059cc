// Jet queries read into the tree: TOP n [PERCENT], DISTINCTROW, SELECT ...
// INTO, joins nested in parentheses, UNION and the engine's own LIMIT.

#include <memory>
#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

using jet::FromClause;
using jet::JoinKind;

// Returns the index of the select it stores in tree_.selects. Set-operator branches are read by
// recursive calls and stored first, so a branch's index is always below that of the select holding
// it.
int JetTranslator::SelectQuery() {
  const Nested nested(*this);
  if (AcceptSymbol("(")) {  // (SELECT ...) UNION ...
    const int inner = SelectQuery();
    ExpectSymbol(")");
    return inner;
  }
  ExpectWord("select");
  // The scope opened here gets this select's index at the end, which is how Transform finds the
  // query's scope again.
  const ScopeGuard scope(*this, -2);
  jet::Select q;
  bool distinctRow = false;
  // Returns true when DISTINCT or DISTINCTROW was taken. It is called twice, so either word may
  // stand before or after TOP. ALL is tried only when neither came first.
  const auto distinctWords = [&] {
    if (AcceptWord("distinct")) q.distinct = true;
    else if (AcceptWord("distinctrow")) distinctRow = true;
    else return false;
    return true;
  };
  if (!distinctWords()) AcceptWord("all");
  if (AcceptWord("top")) {
    // TOP takes a number token, not an expression, and keeps its text as written: "TOP 10 PERCENT"
    // gives top "10" and percent true.
    const JetToken& n = Next();
    if (n.kind != JetTokenKind::Number) Fail("TOP needs a number");
    q.top = n.text;
    q.percent = AcceptWord("percent");
  }
  distinctWords();  // DISTINCT may also follow TOP in Jet

  SelectItems(q);
  if (AcceptWord("into")) {
    q.into = Name();
    if (IsWord("in")) Unsupported("SELECT ... INTO a table of another database (IN)");
  }
  if (AcceptWord("from")) {
    q.hasFrom = true;
    From(q.from);
  }
  if (AcceptWord("where")) q.where = Expression();
  if (AcceptWord("group")) {
    ExpectWord("by");
    // The loop reads one expression, then one more after each comma; first is true only on the
    // first pass.
    for (bool first = true; first || AcceptSymbol(","); first = false) q.groupBy.push_back(Expression());
  }
  if (AcceptWord("having")) q.having = Expression();

  // DISTINCTROW leaves out rows that repeat whole records of the tables
  // whose fields are selected; on one table every row is already distinct.
  if (distinctRow && q.from.tables.size() > 1 && q.groupBy.empty()) {
    // With GROUP BY the rows are already distinct per group, so DISTINCTROW is left out there as
    // well.
    q.distinctRows = SelectedTables(q);
    // Grouping by each record's rowid: PostgreSQL's ctid would not let the
    // other selected columns through its GROUP BY.
    if (!q.distinctRows.empty() && target_ == JetTarget::Postgres) Unsupported("DISTINCTROW over a join");
    q.distinct = q.distinctRows.empty();  // tables not known: the selected values decide
  }

  for (;;) {
    jet::SetOp op;
    if (AcceptWord("union")) op = AcceptWord("all") ? jet::SetOp::UnionAll : jet::SetOp::Union;
    else if (AcceptWord("except")) op = jet::SetOp::Except;
    else if (AcceptWord("intersect")) op = jet::SetOp::Intersect;
    else break;
    // The recursive call also reads any later set operators and the trailing ORDER BY and LIMIT.
    // So "A UNION B UNION C ORDER BY x" nests C inside B, and the order is stored on the last
    // branch, which the check below reads.
    q.compound.emplace_back(op, SelectQuery());
  }
  // The ORDER BY after the last branch orders the whole union; a TOP of that
  // branch would need an order of its own.
  if (!q.compound.empty()) {
    const jet::Select& last = tree_.selects[static_cast<std::size_t>(q.compound.back().second)];
    if (!last.top.empty() && !last.orderBy.empty())
      Unsupported("TOP in the last branch of a UNION that has ORDER BY");
  }
  if (AcceptWord("order")) {
    ExpectWord("by");
    for (bool first = true; first || AcceptSymbol(","); first = false) {
      // With neither DESC nor ASC the term keeps OrderTerm's default direction.
      jet::OrderTerm term{Expression()};
      if (AcceptWord("desc")) term.direction = jet::OrderTerm::Direction::Desc;
      else if (AcceptWord("asc")) term.direction = jet::OrderTerm::Direction::Asc;
      q.orderBy.push_back(term);
    }
  }
  if (AcceptWord("limit")) {  // the engine's own form, used by the library
    if (!q.top.empty()) Fail("LIMIT together with TOP");
    q.limit = Expression();
    if (AcceptWord("offset")) {
      q.offset = Expression();
    } else if (AcceptSymbol(",")) {
      q.offset = Expression();
      q.offsetAfterComma = true;
    }
  }
  tree_.selects.push_back(std::move(q));
  const int index = static_cast<int>(tree_.selects.size() - 1);
  // Tying the scope to the select index lets Transform search tree_.scopes for the query it just
  // read.
  tree_.scopes[static_cast<std::size_t>(scope.index)].select = index;
  return index;
}

void JetTranslator::SelectItems(jet::Select& q) {
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    jet::SelectItem item;
    if (AcceptSymbol("*")) {
      item.kind = jet::SelectItem::Kind::All;
    } else if (IsNameToken() && (IsSymbol(".", 1) || IsSymbol("!", 1)) && IsSymbol("*", 2)) {  // table.*
      item.kind = jet::SelectItem::Kind::TableAll;
      item.token = static_cast<std::uint32_t>(pos_);
      Next();
      Next();
      Next();
    } else {
      // begin is the character offset of the item's first token, taken before the expression
      // consumes it.
      const std::size_t begin = Peek().offset;
      item.value = Expression();
      item.source = SourceFrom(begin);
      item.alias = OptionalAlias();
    }
    q.items.push_back(item);
  }
}

// Each comma is recorded in the layout. The first table of the following group gets
// JoinKind::Comma in place of the First that TablePrimary gave it.
void JetTranslator::From(FromClause& out) {
  JoinExpression(out);
  while (AcceptSymbol(",")) {
    out.layout.push_back({FromClause::Piece::Join, static_cast<std::uint32_t>(JoinKind::Comma)});
    const std::size_t first = out.tables.size();
    JoinExpression(out);
    if (first < out.tables.size()) out.tables[first].join = JoinKind::Comma;
  }
}

// A bare JOIN is only tested with IsWord, so that the ExpectWord below consumes it for every kind.
void JetTranslator::JoinExpression(FromClause& out) {
  TablePrimary(out, JoinKind::First);
  for (;;) {
    JoinKind join;
    if (AcceptWord("inner")) join = JoinKind::Inner;
    else if (AcceptWord("left")) join = JoinKind::Left;
    else if (AcceptWord("right")) join = JoinKind::Right;
    else if (AcceptWord("full")) join = JoinKind::Full;
    else if (AcceptWord("cross")) join = JoinKind::Cross;
    else if (IsWord("join")) join = JoinKind::Inner;
    else return;
    // OUTER is optional after LEFT, RIGHT and FULL only; "INNER OUTER JOIN" fails at the next
    // line.
    if (join != JoinKind::Inner && join != JoinKind::Cross) AcceptWord("outer");
    ExpectWord("join");
    out.layout.push_back({FromClause::Piece::Join, static_cast<std::uint32_t>(join)});
    // right is the index of the first table the right side adds; for a parenthesized join that is
    // its first table, and it receives the ON.
    const std::size_t right = out.tables.size();
    TablePrimary(out, join);
    if (AcceptWord("on")) {
      const NodeId on = Expression();
      out.layout.push_back({FromClause::Piece::On, on});
      // The ON goes into the layout, where it is written, and onto the table. A CROSS JOIN that
      // has an ON is accepted.
      if (right < out.tables.size()) out.tables[right].on = on;
    } else if (join != JoinKind::Cross) {
      Fail("expected ON");
    }
  }
}

void JetTranslator::TablePrimary(FromClause& out, JoinKind join) {
  const Nested nested(*this);
  jet::TableRef ref;
  ref.join = join;
  if (AcceptSymbol("(")) {
    if (IsWord("select")) {
      ref.select = SelectQuery();
      ExpectSymbol(")");
      ref.alias = OptionalAlias();
      // A derived table without an alias keeps an empty key, so no qualifier matches it.
      if (ref.alias.present()) ref.key = rtl::LowerCase(AliasText(ref.alias));
    } else {
      // A join in parentheses: its tables join the flat list.
      out.layout.push_back({FromClause::Piece::Open, 0});
      const std::size_t first = out.tables.size();
      JoinExpression(out);
      // The group's first table takes the join that led into the parenthesis. "a LEFT JOIN (b
      // INNER JOIN c ON ...) ON ..." gives b Left and c Inner.
      if (first < out.tables.size()) out.tables[first].join = join;
      ExpectSymbol(")");
      out.layout.push_back({FromClause::Piece::Close, 0});
      return;
    }
  } else {
    // A name of n parts spans 2n-1 tokens, names and separators, so its last part is at token +
    // 2*(n-1): for x.y that is token + 2.
    ref.name = Name();
    if (IsWord("in") && Peek(1).kind == JetTokenKind::Text) Unsupported("a table of another database (IN '...')");
    ref.alias = OptionalAlias();
    // Without an alias the table's own (last) name qualifies its columns.
    ref.key = rtl::LowerCase(ref.alias.present() ? AliasText(ref.alias)
                                                 : NameText(tokens_[ref.name.token + 2 * (ref.name.parts - 1)]));
  }
  // The Table piece holds the table's index, which is the current size before the push.
  out.layout.push_back({FromClause::Piece::Table, static_cast<std::uint32_t>(out.tables.size())});
  out.tables.push_back(std::move(ref));
}

// TRANSFORM aggregate SELECT ... GROUP BY ... PIVOT value [IN (v1, ...)].
// The aggregate names the query's columns, so it is read after the query,
// in the query's scope.
void JetTranslator::Transform() {
  ExpectWord("transform");
  const std::size_t aggregateAt = pos_;
  // Skips the aggregate's text up to a SELECT at depth 0. Parentheses are counted so that a SELECT
  // inside the aggregate's arguments is passed over.
  for (int depth = 0; Peek().kind != JetTokenKind::End && (depth > 0 || !IsWord("select")); Next()) {
    if (IsSymbol("(")) ++depth;
    if (IsSymbol(")")) --depth;
  }
  const int query = SelectQuery();
  const jet::Select& q = tree_.selects[static_cast<std::size_t>(query)];
  if (q.groupBy.empty()) Fail("TRANSFORM needs GROUP BY");
  if (!q.top.empty() || !q.compound.empty() || q.into.parts > 0 || q.limit != jet::kNoNode)
    Unsupported("TRANSFORM with TOP, UNION, INTO or LIMIT");
  int scope = 0;
  while (tree_.scopes[static_cast<std::size_t>(scope)].select != query) ++scope;
  const int outer = scope_;
  scope_ = scope;
  ExpectWord("pivot");
  jet::NodeId pivot = Expression();
  std::vector<jet::NodeId> fixed;
  // "PIVOT x IN (1, 2)" is read as one InList; it splits into the pivot x and the fixed values 1
  // and 2. NOT IN stays whole as the pivot.
  if (tree_[pivot].kind == jet::ExprKind::InList && !tree_[pivot].negated) {  // PIVOT x IN (...)
    const jet::ExprNode& in = tree_[pivot];
    for (std::uint32_t i = 0; i < in.listSize; ++i) fixed.push_back(tree_.Item(in, i));
    pivot = in.a;
  }
  // The aggregate is read out of order and must end exactly at SELECT: "Sum(x) + 1" fails because
  // it is a Binary node, while Count(*) passes through star.
  const std::size_t end = pos_;
  pos_ = aggregateAt;
  const jet::NodeId aggregate = Expression();
  const jet::ExprNode& call = tree_[aggregate];
  if (call.kind != jet::ExprKind::Call || (!call.star && call.listSize != 1) || !IsWord("select"))
    Fail("TRANSFORM needs one aggregate of one value");
  scope_ = outer;
  pos_ = end;
  // Binding runs only once scope_ and pos_ are restored.
  binder_.Bind();
  if (target_ == JetTarget::Postgres) Unsupported("TRANSFORM ... PIVOT (a crosstab)");
  plan_ = std::make_shared<jet::Plan>();
  plan_->kind = jet::Plan::Kind::Crosstab;
  plan_->crosstab = printer_.PrintCrosstab(query, aggregate, pivot, fixed);
}

// Sets *table to the matched table's index, or to tables.size() when no table matched. A qualified
// name sets *table on a key match even when the column is missing. An unqualified name takes the
// first table whose schema has it, and derived tables never match.
const jet::SchemaColumn* JetTranslator::SourceColumn(const jet::Select& q, const jet::ExprNode& node,
                                                     std::size_t* table) {
  const auto& tables = q.from.tables;
  const auto columnsOf = [&](std::size_t i) -> const jet::SchemaTable* {
    if (tables[i].select >= 0) return nullptr;
    return binder_.Table(NameText(tokens_[tables[i].name.token + 2 * (tables[i].name.parts - 1)]));
  };
  const std::string name = NameText(tokens_[node.token + 2 * (node.count - 1)]);
  *table = tables.size();
  if (node.count >= 2) {  // qualified: the table of that name or alias
    // The qualifier is the second-to-last part, lowercased like the keys it is compared with.
    const std::string qualifier = rtl::LowerCase(NameText(tokens_[node.token + 2 * (node.count - 2)]));
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].key != qualifier) continue;
      *table = i;
      const jet::SchemaTable* t = columnsOf(i);
      return t ? t->Find(name) : nullptr;
    }
    return nullptr;
  }
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const jet::SchemaTable* t = columnsOf(i);
    if (const jet::SchemaColumn* c = t ? t->Find(name) : nullptr) {
      *table = i;
      return c;
    }
  }
  return nullptr;
}

// The tables (of q.from.tables) whose fields q's items read, in order;
// empty when that is not known (a derived table, a column of no known table).
std::vector<std::size_t> JetTranslator::SelectedTables(const jet::Select& q) {
  const auto& tables = q.from.tables;
  std::vector<bool> selected(tables.size(), false);
  bool known = true;
  // A column that no table claims makes the whole result unknown.
  const auto column = [&](const jet::ExprNode& node) {
    std::size_t table = tables.size();
    SourceColumn(q, node, &table);
    if (table == tables.size()) known = false;
    else selected[table] = true;
  };
  std::vector<jet::NodeId> pending;
  for (const jet::SelectItem& item : q.items) {
    // A bare * reads every table, so the tables are not narrowed.
    if (item.kind == jet::SelectItem::Kind::All) return {};
    if (item.kind == jet::SelectItem::Kind::TableAll) {
      const std::string key = rtl::LowerCase(NameText(tokens_[item.token]));
      bool found = false;
      for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].key == key) found = selected[i] = true;
      known = known && found;
    } else {
      pending.push_back(item.value);
    }
  }
  // Walks each item's expression tree depth-first with an explicit stack of the a, b and c
  // children and list items, stopping once the result is unknown.
  while (!pending.empty() && known) {
    const jet::ExprNode& node = tree_[pending.back()];
    pending.pop_back();
    if (node.kind == jet::ExprKind::Column) column(node);
    for (const jet::NodeId child : {node.a, node.b, node.c})
      if (child != jet::kNoNode) pending.push_back(child);
    for (std::uint32_t i = 0; i < node.listSize; ++i) pending.push_back(tree_.Item(node, i));
  }
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (selected[i]) {
      if (tables[i].select >= 0) return {};  // a derived table has no record of its own
      out.push_back(i);
    }
  if (!known) return {};
  return out;
}

}  // namespace vesk::db
