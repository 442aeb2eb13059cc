// The SQLite printer of Jet's definitions. Declared types stay as Jet wrote
// them, so a column reads back as the same field type (YESNO a boolean,
// CURRENCY currency, BYTE a byte) and the binder finds its Jet type, with
// three changes: MEMO and its synonyms become LONGTEXT (SQLite would give
// "memo" numeric affinity and turn "00123" into 123), a COUNTER becomes
// SQLite's auto-increment key, and text columns get the case-insensitive
// collation, which their indexes then share. A constraint added to an
// existing table becomes a unique index, which keeps its rule.

#include "db/cursor/field_type.h"
#include "db/sql/jet_schema.h"
#include "db/sql/jet_sqlite_printer.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db::jet {

// Prints "(a DESC, b ASC, c)". A column written without a direction gets none. Names go through
// PrintNameToken, which the PostgreSQL printer overrides.
void SqlitePrinter::PrintIndexColumns(const std::vector<IndexColumn>& columns, std::string& out) const {
  out += '(';
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ", ";
    PrintNameToken(tree_.Token(columns[i].token), out);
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
      // The engine's counter adds 1; another step is kept beside it, and
      // inserts add it (PrintInsert).
      out += "INTEGER ";
      if (type.step != 1) out.append(CounterMarker(type.seed, type.step)).append(1, ' ');
      out += "PRIMARY KEY AUTOINCREMENT";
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

// Prints the column's name and type, then the collation for Text and Memo columns, then each
// constraint in written order. The collation comes from ColumnCollation, so each printer supplies
// its own.
void SqlitePrinter::PrintColumn(const ColumnDef& column, std::string& out) const {
  PrintNameToken(tree_.Token(column.name), out);
  out += ' ';
  PrintColumnType(column.type, out);
  const bool counter = column.type.kind == ColumnType::Kind::Counter;
  if (column.type.kind == ColumnType::Kind::Text || column.type.kind == ColumnType::Kind::Memo)
    out.append(" COLLATE ").append(ColumnCollation());
  // Writes the space before a constraint, plus "CONSTRAINT name " only when a name token was given
  // (0 means none).
  const auto named = [&](const ColumnConstraint& c) {
    out += ' ';
    if (c.name == 0) return;
    out += "CONSTRAINT ";
    PrintNameToken(tree_.Token(c.name), out);
    out += ' ';
  };
  using Kind = ColumnConstraint::Kind;
  for (const ColumnConstraint& c : column.constraints) {
    switch (c.kind) {
      case Kind::PrimaryKey:
      case Kind::Unique:  // the counter is the key already
        // A counter skips the constraint's name along with the clause, because its type already
        // printed PRIMARY KEY AUTOINCREMENT.
        if (counter) break;
        named(c);
        out += c.kind == Kind::PrimaryKey ? "PRIMARY KEY" : "UNIQUE";
        break;
      case Kind::NotNull: out += " NOT NULL"; break;
      case Kind::Null: out += " NULL"; break;
      case Kind::Default:
        // The parentheses let any expression serve as the default, and PrintValue turns a
        // condition into -1/0.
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
        PrintNameToken(tree_.Token(c.token), out);
        break;
      case Kind::Word: out.append(1, ' ').append(tree_.Token(c.token).text); break;
    }
  }
}

// Items keep the written order of columns and table constraints, and each item indexes its own
// vector.
std::string SqlitePrinter::PrintCreateTable(const CreateTable& table) const {
  std::string out = "CREATE ";
  if (table.temporary) out += "TEMP ";
  out += "TABLE ";
  if (table.ifNotExists) out += "IF NOT EXISTS ";
  PrintQualified(table.name, out);
  // An asSelect of 0 or more means CREATE TABLE ... AS SELECT, with no column list.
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
      PrintNameToken(tree_.Token(c.name), out);
      out += ' ';
    }
    if (c.kind == TableConstraint::Kind::AsWritten) {
      // A constraint kept as written is copied token by token, with names requoted through
      // PrintNameToken and a space after each token.
      for (const auto& [token, name] : c.written) {
        if (name) PrintNameToken(tree_.Token(token), out);
        else out += tree_.Token(token).text;
        out += ' ';
      }
      continue;
    }
    // The other two kinds are PRIMARY KEY and UNIQUE, both followed by their column list.
    out += c.kind == TableConstraint::Kind::PrimaryKey ? "PRIMARY KEY " : "UNIQUE ";
    PrintIndexColumns(c.columns, out);
  }
  return out + ")";
}

std::string SqlitePrinter::PrintCreateIndex(const CreateIndex& index) const {
  std::string out = index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
  if (index.ifNotExists) out += "IF NOT EXISTS ";
  PrintQualified(index.name, out);
  out += " ON ";
  PrintQualified(index.table, out);
  out += ' ';
  PrintIndexColumns(index.columns, out);
  // A partial index's WHERE is printed as a condition, so a Jet value there is compared with 0.
  if (index.where != kNoNode) {
    out += " WHERE ";
    PrintCondition(index.where, out);
  }
  return out;
}

std::string SqlitePrinter::PrintCreateView(const CreateView& view) const {
  std::string out = "CREATE VIEW ";
  PrintQualified(view.name, out);
  // The column list "(a, b)" appears only when the view names its columns.
  for (std::size_t i = 0; i < view.columns.size(); ++i) {
    out += i == 0 ? " (" : ", ";
    PrintNameToken(tree_.Token(view.columns[i]), out);
  }
  if (!view.columns.empty()) out += ')';
  out += " AS ";
  PrintSelect(view.select, out);
  return out;
}

std::string SqlitePrinter::PrintDrop(const Drop& drop) const {
  // Any kind other than Table or Index prints DROP VIEW.
  std::string out = drop.kind == Drop::Kind::Table ? "DROP TABLE " : drop.kind == Drop::Kind::Index ? "DROP INDEX "
                                                                                                     : "DROP VIEW ";
  if (drop.ifExists) out += "IF EXISTS ";
  PrintQualified(drop.name, out);
  return out;
}

std::string SqlitePrinter::PrintAlterTable(const AlterTable& alter) const {
  std::string out;
  switch (alter.kind) {
    // Adding a constraint creates a unique index named after the constraint. That is why dropping
    // a constraint drops the index of that name, with no table given.
    case AlterTable::Kind::AddUnique:
      out = "CREATE UNIQUE INDEX ";
      PrintNameToken(tree_.Token(alter.name), out);
      out += " ON ";
      PrintQualified(alter.table, out);
      out += ' ';
      PrintIndexColumns(alter.columns, out);
      return out;
    case AlterTable::Kind::DropConstraint:
      out = "DROP INDEX ";
      PrintNameToken(tree_.Token(alter.name), out);
      return out;
    case AlterTable::Kind::AddColumn:
    case AlterTable::Kind::DropColumn:
    case AlterTable::Kind::AlterColumn:
      break;
  }
  // DropColumn prints DROP COLUMN. The other kinds reaching this point print ADD COLUMN with the
  // whole column definition, including collation and constraints.
  out = "ALTER TABLE ";
  PrintQualified(alter.table, out);
  if (alter.kind == AlterTable::Kind::DropColumn) {
    out += " DROP COLUMN ";
    PrintNameToken(tree_.Token(alter.name), out);
  } else {
    out += " ADD COLUMN ";
    PrintColumn(alter.column, out);
  }
  return out;
}

// Returns the SQL that turns `column`, holding values of type `from`, into the declared type `to`.
// It sets maxLength to the declared size for string types and to 0 otherwise. For a Currency
// target, "x" becomes "CASE WHEN x IS NULL THEN NULL ELSE jet_ccur(x) END".
std::string SqlitePrinter::ConvertedColumn(const ColumnType& to, ValueType from, const std::string& column,
                                           int& maxLength) {
  const DeclaredType declared = FieldTypeFromDeclared(to.written + to.args);
  const std::string lower = rtl::LowerCase(to.written);
  maxLength = IsStringType(declared.type) ? declared.size : 0;
  std::string_view function;
  switch (declared.type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
      // For a text target, a date becomes its General Date text, text and binary pass unchanged,
      // and every other type goes through jet_cstr.
      if (from == ValueType::Date) return "jet_format(" + column + ", 'General Date')";
      if (from == ValueType::Text || from == ValueType::Binary) return column;
      function = "jet_cstr";
      break;
    // Among small integers, only a written name of "byte" or "tinyint" (any case) picks jet_cbyte.
    // Likewise "single", "real" or "float4" pick jet_csng among floats.
    case TFieldType::ftSmallint: function = lower == "byte" || lower == "tinyint" ? "jet_cbyte" : "jet_cint"; break;
    case TFieldType::ftInteger: function = "jet_clng"; break;
    case TFieldType::ftFloat:
      function = lower == "single" || lower == "real" || lower == "float4" ? "jet_csng" : "jet_cdbl";
      break;
    case TFieldType::ftBCD: function = "jet_cdbl"; break;
    case TFieldType::ftCurrency: function = "jet_ccur"; break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: function = "jet_cdate"; break;
    case TFieldType::ftBoolean: function = "jet_cbool"; break;
    default: return column;  // the engine's own types, binary: the value as it is
  }
  // The conversions refuse Null, which every type holds.
  return "CASE WHEN " + column + " IS NULL THEN NULL ELSE " + std::string(function) + "(" + column + ") END";
}

}  // namespace vesk::db::jet
