// The SQLite printer of Jet's table definitions. Declared types stay as Jet
// wrote them, so a column reads back as the same field type (YESNO a boolean,
// CURRENCY currency, BYTE a byte), with three changes: MEMO and its synonyms
// become LONGTEXT (SQLite would give "memo" numeric affinity and turn "00123"
// into 123), a COUNTER becomes SQLite's auto-increment key, and text columns
// get the case-insensitive collation, which their indexes then share.

#include "db/sql/jet_sqlite_printer.h"
#include "db/sql/sql_text.h"

namespace vesk::db::jet {

void SqlitePrinter::PrintIndexColumns(const std::vector<IndexColumn>& columns, std::string& out) const {
  out += '(';
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ", ";
    AppendName(tree_.Token(columns[i].token), out);
    if (columns[i].direction == OrderTerm::Direction::Desc) out += " DESC";
    else if (columns[i].direction == OrderTerm::Direction::Asc) out += " ASC";
  }
  out += ')';
}

void SqlitePrinter::PrintColumnType(const ColumnType& type, std::string& out) const {
  switch (type.kind) {
    case ColumnType::Kind::Memo:
      out += "LONGTEXT";
      return;
    case ColumnType::Kind::Counter:
      out += "INTEGER PRIMARY KEY AUTOINCREMENT";
      return;
    case ColumnType::Kind::Text:
      // Names SQLite would not read as text get the one it does.
      out.append(type.anyText ? std::string_view("VARCHAR") : std::string_view(type.written)).append(type.args);
      return;
    case ColumnType::Kind::Other:
      out.append(type.written).append(type.args);
      return;
  }
}

void SqlitePrinter::PrintColumn(const ColumnDef& column, std::string& out) const {
  AppendName(tree_.Token(column.name), out);
  out += ' ';
  PrintColumnType(column.type, out);
  const bool counter = column.type.kind == ColumnType::Kind::Counter;
  if (column.type.kind == ColumnType::Kind::Text || column.type.kind == ColumnType::Kind::Memo)
    out.append(" COLLATE ").append(kJetCollation);
  const auto named = [&](const ColumnConstraint& c) {
    out += ' ';
    if (c.name == 0) return;
    out += "CONSTRAINT ";
    AppendName(tree_.Token(c.name), out);
    out += ' ';
  };
  using Kind = ColumnConstraint::Kind;
  for (const ColumnConstraint& c : column.constraints) {
    switch (c.kind) {
      case Kind::PrimaryKey:
      case Kind::Unique:  // the counter is the key already
        if (counter) break;
        named(c);
        out += c.kind == Kind::PrimaryKey ? "PRIMARY KEY" : "UNIQUE";
        break;
      case Kind::NotNull: out += " NOT NULL"; break;
      case Kind::Null: out += " NULL"; break;
      case Kind::Default:
        out += " DEFAULT (";
        PrintValue(c.value, out);
        out += ')';
        break;
      case Kind::References:
        named(c);
        out += "REFERENCES ";
        PrintQualified(c.table, out);
        if (!c.columns.empty()) {
          out += ' ';
          PrintIndexColumns(c.columns, out);
        }
        break;
      case Kind::Collate:
        out += " COLLATE ";
        AppendName(tree_.Token(c.token), out);
        break;
      case Kind::Word: out.append(1, ' ').append(tree_.Token(c.token).text); break;
    }
  }
}

std::string SqlitePrinter::PrintCreateTable(const CreateTable& table) const {
  std::string out = "CREATE ";
  if (table.temporary) out += "TEMP ";
  out += "TABLE ";
  if (table.ifNotExists) out += "IF NOT EXISTS ";
  PrintQualified(table.name, out);
  if (table.asSelect >= 0) {
    out += " AS ";
    PrintSelect(table.asSelect, out);
    return out;
  }
  out += " (";
  for (std::size_t i = 0; i < table.items.size(); ++i) {
    if (i > 0) out += ", ";
    const CreateTable::Item& item = table.items[i];
    if (item.isColumn) {
      PrintColumn(table.columns[item.index], out);
      continue;
    }
    const TableConstraint& c = table.constraints[item.index];
    if (c.name != 0) {
      out += "CONSTRAINT ";
      AppendName(tree_.Token(c.name), out);
      out += ' ';
    }
    if (c.kind == TableConstraint::Kind::AsWritten) {
      for (const auto& [token, name] : c.written) {
        if (name) AppendName(tree_.Token(token), out);
        else out += tree_.Token(token).text;
        out += ' ';
      }
      continue;
    }
    out += c.kind == TableConstraint::Kind::PrimaryKey ? "PRIMARY KEY " : "UNIQUE ";
    PrintIndexColumns(c.columns, out);
  }
  return out + ")";
}

}  // namespace vesk::db::jet
