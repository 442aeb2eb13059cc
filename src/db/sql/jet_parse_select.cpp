// Jet queries read into the tree: TOP n [PERCENT], DISTINCTROW, SELECT ...
// INTO, joins nested in parentheses, UNION and the engine's own LIMIT.

#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

using jet::FromClause;
using jet::JoinKind;

int JetTranslator::SelectQuery() {
  const Nested nested(*this);
  if (AcceptSymbol("(")) {  // (SELECT ...) UNION ...
    const int inner = SelectQuery();
    ExpectSymbol(")");
    return inner;
  }
  ExpectWord("select");
  const ScopeGuard scope(*this, -2);
  jet::Select q;
  bool distinctRow = false;
  const auto distinctWords = [&] {
    if (AcceptWord("distinct")) q.distinct = true;
    else if (AcceptWord("distinctrow")) distinctRow = true;
    else return false;
    return true;
  };
  if (!distinctWords()) AcceptWord("all");
  if (AcceptWord("top")) {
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
    for (bool first = true; first || AcceptSymbol(","); first = false) q.groupBy.push_back(Expression());
  }
  if (AcceptWord("having")) q.having = Expression();

  // DISTINCTROW leaves out rows that repeat a whole source row; on one table
  // every row is already distinct, over a join the selected values decide.
  if (distinctRow && q.from.tables.size() > 1) q.distinct = true;

  for (;;) {
    jet::SetOp op;
    if (AcceptWord("union")) op = AcceptWord("all") ? jet::SetOp::UnionAll : jet::SetOp::Union;
    else if (AcceptWord("except")) op = jet::SetOp::Except;
    else if (AcceptWord("intersect")) op = jet::SetOp::Intersect;
    else break;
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
      const std::size_t begin = Peek().offset;
      item.value = Expression();
      item.source = SourceFrom(begin);
      item.alias = OptionalAlias();
    }
    q.items.push_back(item);
  }
}

void JetTranslator::From(FromClause& out) {
  JoinExpression(out);
  while (AcceptSymbol(",")) {
    out.layout.push_back({FromClause::Piece::Join, static_cast<std::uint32_t>(JoinKind::Comma)});
    const std::size_t first = out.tables.size();
    JoinExpression(out);
    if (first < out.tables.size()) out.tables[first].join = JoinKind::Comma;
  }
}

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
    if (join != JoinKind::Inner && join != JoinKind::Cross) AcceptWord("outer");
    ExpectWord("join");
    out.layout.push_back({FromClause::Piece::Join, static_cast<std::uint32_t>(join)});
    const std::size_t right = out.tables.size();
    TablePrimary(out, join);
    if (AcceptWord("on")) {
      const NodeId on = Expression();
      out.layout.push_back({FromClause::Piece::On, on});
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
      if (ref.alias.present()) ref.key = rtl::LowerCase(AliasText(ref.alias));
    } else {
      // A join in parentheses: its tables join the flat list.
      out.layout.push_back({FromClause::Piece::Open, 0});
      const std::size_t first = out.tables.size();
      JoinExpression(out);
      if (first < out.tables.size()) out.tables[first].join = join;
      ExpectSymbol(")");
      out.layout.push_back({FromClause::Piece::Close, 0});
      return;
    }
  } else {
    ref.name = Name();
    if (IsWord("in") && Peek(1).kind == JetTokenKind::Text) Unsupported("a table of another database (IN '...')");
    ref.alias = OptionalAlias();
    // Without an alias the table's own (last) name qualifies its columns.
    ref.key = rtl::LowerCase(ref.alias.present() ? AliasText(ref.alias)
                                                 : NameText(tokens_[ref.name.token + 2 * (ref.name.parts - 1)]));
  }
  out.layout.push_back({FromClause::Piece::Table, static_cast<std::uint32_t>(out.tables.size())});
  out.tables.push_back(std::move(ref));
}

}  // namespace vesk::db
