// A make-table query (SELECT ... INTO t) as Jet makes the table: each column
// of the type of its source (a column's declared type, else the type of the
// value), text columns with the case-insensitive collation; then the rows.
// Where the columns cannot be told (SELECT *), the engine's CREATE TABLE ...
// AS gives the values' own kinds.

#include <memory>
#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// The Jet type of a computed value's column.
std::string_view TypeOfValue(jet::ValueType type) {
  switch (type) {
    case jet::ValueType::Text: return "VARCHAR(255)";
    case jet::ValueType::Number: return "DOUBLE";
    case jet::ValueType::Currency: return "CURRENCY";
    case jet::ValueType::Date: return "DATETIME";
    case jet::ValueType::YesNo:
    case jet::ValueType::Logic: return "YESNO";
    case jet::ValueType::Binary: return "LONGBINARY";
    case jet::ValueType::Unknown: break;
  }
  return {};
}

}  // namespace

bool JetTranslator::MakeTable(int query) {
  jet::Select& q = tree_.selects[static_cast<std::size_t>(query)];
  // PostgreSQL: its printer's CREATE TABLE ... AS gives the types.
  if (schema_ == nullptr || !q.compound.empty() || target_ == JetTarget::Postgres) return false;
  std::string columns;
  std::vector<std::string> names;
  for (const jet::SelectItem& item : q.items) {
    if (item.kind != jet::SelectItem::Kind::Value) return false;
    const jet::ExprNode& node = tree_[item.value];
    std::string name = item.alias.present() ? AliasText(item.alias)
                       : node.kind == jet::ExprKind::Column
                           ? NameText(tokens_[node.token + 2 * (node.count - 1)])
                           : std::string(item.source);
    for (const std::string& other : names)
      if (rtl::SameText(other, name)) return false;  // the engine names the second one itself
    std::string type(TypeOfValue(node.type));
    if (node.kind == jet::ExprKind::Column) {
      std::size_t table = 0;
      const jet::SchemaColumn* source = SourceColumn(q, node, &table);
      if (source && !source->declared.empty()) type = source->declared;
    }
    if (!columns.empty()) columns += ", ";
    columns += BacktickQuoted(name);
    if (!type.empty()) columns.append(1, ' ').append(type);
    if (node.type == jet::ValueType::Text) columns.append(" COLLATE ").append(kJetCollation);
    names.push_back(std::move(name));
  }
  std::string table;
  printer_.PrintQualified(q.into, table);
  q.into = {};
  definition_ = true;
  plan_ = std::make_shared<jet::Plan>();
  std::string rows = "INSERT INTO " + table + " ";
  printer_.PrintSelect(query, rows);
  plan_->after.push_back("CREATE TABLE " + table + " (" + columns + ")");
  plan_->after.push_back(std::move(rows));
  return true;
}

}  // namespace vesk::db
