// Jet's data changes read into the tree: DELETE * FROM, DELETE t.* FROM a
// join, UPDATE of a join, INSERT INTO ... SELECT.

#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {

using jet::JoinKind;

jet::Insert JetTranslator::Insert() {
  ExpectWord("insert");
  jet::Insert out;
  if (AcceptWord("or")) {  // OR REPLACE, OR IGNORE: the engine's own
    out.orWord = static_cast<std::uint32_t>(pos_);
    Next();
  }
  ExpectWord("into");
  out.table = Name();
  if (IsWord("in") && Peek(1).kind == JetTokenKind::Text) Unsupported("INSERT INTO a table of another database (IN)");
  if (IsSymbol("(") && !IsWord("select", 1)) {
    Next();
    for (bool first = true; first || AcceptSymbol(","); first = false) out.columns.push_back(Name());
    ExpectSymbol(")");
  }
  if (AcceptWord("values")) {
    for (bool first = true; first || AcceptSymbol(","); first = false) {
      ExpectSymbol("(");
      std::vector<NodeId> row;
      for (bool firstValue = true; firstValue || AcceptSymbol(","); firstValue = false) row.push_back(Expression());
      out.rows.push_back(std::move(row));
      ExpectSymbol(")");
    }
  } else if (AcceptWord("default")) {
    ExpectWord("values");
    out.defaultValues = true;
  } else {
    out.select = SelectQuery();
  }
  // A counter with a step of its own gets its values here unless given.
  const std::string table = NameText(tokens_[out.table.token + 2 * (out.table.parts - 1)]);
  const jet::SchemaTable* columns = binder_.Table(table);
  if (columns && !columns->counter.empty() && (!out.columns.empty() || out.defaultValues)) {
    bool given = false;
    for (const jet::NameRef& c : out.columns)
      given = given || jet::SameAsciiName(NameText(tokens_[c.token + 2 * (c.parts - 1)]), columns->counter);
    if (!given) {
      out.counter = columns->counter;
      out.counterTable = table;
      out.counterStep = columns->counterStep;
    }
  }
  return out;
}

jet::Update JetTranslator::Update() {
  ExpectWord("update");
  const ScopeGuard scope(*this, -1);
  jet::Update out;
  From(out.from);
  ExpectWord("set");
  const std::string& target = out.from.tables.front().key;
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    auto column = static_cast<std::uint32_t>(pos_);
    const std::string name = NameText(Peek());
    Identifier();
    if (AcceptSymbol(".") || AcceptSymbol("!")) {
      // A qualified column must be one of the table being changed.
      if (rtl::LowerCase(name) != target) Unsupported("an UPDATE that sets columns of more than one table of a join");
      column = static_cast<std::uint32_t>(pos_);
      Identifier();
    }
    ExpectSymbol("=");
    out.sets.emplace_back(column, Expression());
  }
  if (AcceptWord("where")) out.where = Expression();
  // The other tables of an inner join become the FROM of SQLite's UPDATE,
  // their join conditions part of the WHERE: an outer join has no such form.
  for (std::size_t i = 1; i < out.from.tables.size(); ++i) {
    const JoinKind join = out.from.tables[i].join;
    if (join != JoinKind::Inner && join != JoinKind::Comma && join != JoinKind::Cross)
      Unsupported("an UPDATE over an outer join (" + std::string(jet::JoinWord(join)) + " JOIN)");
  }
  tree_.changed = out.from;
  return out;
}

jet::Delete JetTranslator::Delete() {
  ExpectWord("delete");
  // DELETE [*|table.*|columns] FROM: the list names the table rows go from.
  std::string targetName;
  while (!IsWord("from") && Peek().kind != JetTokenKind::End) {
    if (IsNameToken() && (IsSymbol(".", 1) || IsSymbol("!", 1)) && IsSymbol("*", 2))
      targetName = rtl::LowerCase(NameText(Peek()));
    Next();
  }
  ExpectWord("from");
  const ScopeGuard scope(*this, -1);
  jet::Delete out;
  From(out.from);
  if (AcceptWord("where")) out.where = Expression();
  tree_.changed = out.from;
  const auto& tables = out.from.tables;
  if (tables.size() == 1 && tables.front().select < 0) return out;
  if (!targetName.empty()) {
    out.target = tables.size();
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (tables[i].key == targetName) out.target = i;
    if (out.target == tables.size()) Fail("DELETE names a table that is not in its FROM");
  }
  if (tables[out.target].select >= 0) Unsupported("DELETE from a subquery");
  return out;
}

}  // namespace vesk::db
