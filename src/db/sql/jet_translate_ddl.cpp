// Jet's table definitions in SQLite. Declared types stay as Jet wrote them, so
// a column reads back as the same field type (YESNO a boolean, CURRENCY
// currency, BYTE a byte), with three changes: MEMO and its synonyms become
// LONGTEXT (SQLite would give "memo" numeric affinity and turn "00123" into
// 123), a COUNTER becomes SQLite's auto-increment key, and text columns get
// the case-insensitive collation, which their indexes then share.

#include <array>
#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

constexpr std::array<std::string_view, 6> kMemoTypes{"memo", "longtext", "longchar", "note", "ntext", "hyperlink"};
constexpr std::array<std::string_view, 3> kCounterTypes{"counter", "autoincrement", "identity"};
constexpr std::array<std::string_view, 9> kTextTypes{"text",   "varchar",  "char",      "nvarchar",     "nchar",
                                                     "string", "varchar2", "character", "alphanumeric"};
// Words that start a column constraint rather than continue a type name.
constexpr std::array<std::string_view, 11> kConstraintWords{"not",     "null",       "default", "primary",
                                                            "unique",  "constraint", "references", "check",
                                                            "collate", "with",       "generated"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& list, std::string_view lower) {
  for (std::string_view w : list)
    if (w == lower) return true;
  return false;
}

}  // namespace

std::string JetTranslator::Create() {
  ExpectWord("create");
  if (IsWord("table") || ((IsWord("temp") || IsWord("temporary")) && IsWord("table", 1))) return CreateTable();
  if (AcceptWord("unique")) {
    if (!IsWord("index")) Fail("expected INDEX");
    return CreateIndex(true);
  }
  if (IsWord("index")) return CreateIndex(false);
  if (AcceptWord("view")) {
    std::string out = "CREATE VIEW " + QualifiedName();
    if (AcceptSymbol("(")) {
      out += " (";
      for (bool first = true; first || AcceptSymbol(","); first = false) out += (first ? "" : ", ") + Identifier();
      ExpectSymbol(")");
      out += ")";
    }
    ExpectWord("as");
    return out + " AS " + Select();
  }
  if (IsWord("procedure") || IsWord("proc") || IsWord("user") || IsWord("group"))
    Unsupported("CREATE " + rtl::UpperCase(Peek().text));
  // CREATE VIRTUAL TABLE, CREATE TRIGGER: the engine's own forms.
  pos_ = 0;
  return Verbatim();
}

std::string JetTranslator::CreateTable() {
  std::string out = "CREATE ";
  if (AcceptWord("temp") || AcceptWord("temporary")) out += "TEMP ";
  ExpectWord("table");
  out += "TABLE ";
  if (AcceptWord("if")) {
    ExpectWord("not");
    ExpectWord("exists");
    out += "IF NOT EXISTS ";
  }
  out += QualifiedName();
  if (AcceptWord("as")) return out + " AS " + Select();
  ExpectSymbol("(");
  out += " (";
  std::string counter;  // the COUNTER column, which becomes the row id
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    std::string item;
    std::string constraintName;
    if (AcceptWord("constraint")) constraintName = "CONSTRAINT " + Identifier() + " ";
    if (IsWord("primary") || IsWord("unique")) {
      const bool primary = AcceptWord("primary");
      if (primary) ExpectWord("key");
      else Next();
      const std::string columns = IndexColumns();
      if (primary && !counter.empty()) {
        // The counter is the key already; a key over other columns stays unique.
        if (rtl::SameText(UnquoteSqlSection(columns.substr(1, columns.size() - 2)), UnquoteSqlSection(counter)))
          continue;
        item = constraintName + "UNIQUE " + columns;
      } else {
        item = constraintName + (primary ? "PRIMARY KEY " : "UNIQUE ") + columns;
      }
    } else if (IsWord("foreign") || IsWord("check")) {
      item = constraintName;
      int depth = 0;
      while (Peek().kind != JetTokenKind::End && (depth > 0 || !(IsSymbol(",") || IsSymbol(")")))) {
        if (IsSymbol("(")) ++depth;
        if (IsSymbol(")")) --depth;
        if (IsNameToken() && !IsWord("foreign") && !IsWord("key") && !IsWord("references") && !IsWord("check") &&
            !IsWord("on") && !IsWord("delete") && !IsWord("update") && !IsWord("cascade") && !IsWord("set") &&
            !IsWord("null") && !IsWord("no") && !IsWord("action")) {
          item += Identifier() + " ";
        } else {
          item += std::string(Next().text) + " ";
        }
      }
    } else {
      if (!constraintName.empty()) Fail("expected PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK");
      bool isCounter = false;
      std::string counterName;
      item = ColumnDefinition(false, isCounter, counterName);
      if (isCounter) {
        if (!counter.empty()) Unsupported("a table with two COUNTER columns");
        counter = counterName;
      }
    }
    if (out.back() != '(') out += ", ";
    out += item;
  }
  ExpectSymbol(")");
  return out + ")";
}

std::string JetTranslator::IndexColumns() {
  ExpectSymbol("(");
  std::string out = "(";
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    if (!first) out += ", ";
    out += Identifier();
    if (AcceptWord("desc")) out += " DESC";
    else if (AcceptWord("asc")) out += " ASC";
  }
  ExpectSymbol(")");
  return out + ")";
}

std::string JetTranslator::ColumnType(bool& isText, bool& isCounter) {
  if (Peek().kind != JetTokenKind::Word) Fail("expected a column type");
  std::string written(Next().text);
  const std::string lower = rtl::LowerCase(written);
  // Two-word types: DOUBLE PRECISION, CHARACTER VARYING, NATIONAL CHAR...
  while (Peek().kind == JetTokenKind::Word && !OneOf(kConstraintWords, rtl::LowerCase(Peek().text)) &&
         (lower == "double" || lower == "character" || lower == "national" || lower == "long" ||
          lower == "unsigned")) {
    if (!(IsWord("precision") || IsWord("varying") || IsWord("char") || IsWord("character") ||
          IsWord("varchar") || IsWord("text") || IsWord("binary") || IsWord("big") || IsWord("int")))
      break;
    written.append(" ").append(Next().text);
  }
  std::string args;
  if (AcceptSymbol("(")) {
    args.assign(1, '(');
    while (!IsSymbol(")") && Peek().kind != JetTokenKind::End) {
      const JetToken& t = Next();
      args += t.text;
      if (t.text == ",") args += ' ';
    }
    ExpectSymbol(")");
    args += ")";
  }
  isText = false;
  isCounter = false;
  if (OneOf(kMemoTypes, lower)) {
    isText = true;
    return "LONGTEXT";
  }
  if (OneOf(kCounterTypes, lower)) {
    if (!args.empty() && args != "(1, 1)") Unsupported("COUNTER with a start or step other than 1");
    isCounter = true;
    return "INTEGER PRIMARY KEY AUTOINCREMENT";
  }
  if (OneOf(kTextTypes, lower) || lower.starts_with("national") || lower.starts_with("character")) {
    isText = true;
    // Names SQLite would not read as text get the one it does.
    if (lower == "string" || lower == "alphanumeric") written = "VARCHAR";
  }
  return written + args;
}

std::string JetTranslator::ColumnDefinition(bool inAlter, bool& isCounter, std::string& counterName) {
  const std::string name = Identifier();
  bool isText = false;
  const std::string type = ColumnType(isText, isCounter);
  if (isCounter && inAlter) Unsupported("adding a COUNTER column to an existing table");
  std::string out = name + " " + type;
  if (isText) out += " COLLATE " + std::string(kJetCollation);
  counterName = name;
  std::string pendingName;
  while (Peek().kind != JetTokenKind::End && !IsSymbol(",") && !IsSymbol(")")) {
    if (AcceptWord("constraint")) {
      pendingName = "CONSTRAINT " + Identifier() + " ";
      continue;
    }
    if (AcceptWord("with")) {  // WITH COMPRESSION / WITH COMP: Jet's storage of Unicode text
      if (!AcceptWord("compression") && !AcceptWord("comp")) Fail("expected COMPRESSION");
      continue;
    }
    if (IsWord("primary")) {
      Next();
      ExpectWord("key");
      if (!isCounter) out += " " + pendingName + "PRIMARY KEY";
    } else if (AcceptWord("unique")) {
      if (!isCounter) out += " " + pendingName + "UNIQUE";
    } else if (AcceptWord("not")) {
      ExpectWord("null");
      out += " NOT NULL";
    } else if (AcceptWord("null")) {
      out += " NULL";
    } else if (AcceptWord("default")) {
      out += " DEFAULT (" + Value(Concatenation()) + ")";
    } else if (AcceptWord("references")) {
      out += " " + pendingName + "REFERENCES " + QualifiedName();
      if (IsSymbol("(")) out += " " + IndexColumns();
    } else if (AcceptWord("collate")) {
      out += " COLLATE " + Identifier();
    } else if (isCounter && AcceptWord("autoincrement")) {
    } else {
      out += " " + std::string(Next().text);  // the engine's own words (AUTOINCREMENT, ON CONFLICT...)
    }
    pendingName.clear();
  }
  return out;
}

std::string JetTranslator::CreateIndex(bool unique) {
  ExpectWord("index");
  std::string out = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
  if (AcceptWord("if")) {
    ExpectWord("not");
    ExpectWord("exists");
    out += "IF NOT EXISTS ";
  }
  const std::string name = QualifiedName();
  ExpectWord("on");
  const std::string table = QualifiedName();
  const std::string columns = IndexColumns();
  // WITH PRIMARY makes the index the key (unique); IGNORE NULL leaves nulls
  // out of the index, which only makes it smaller; DISALLOW NULL refuses
  // nulls in the indexed columns, which SQLite checks on the columns only.
  if (AcceptWord("with")) {
    do {
      if (AcceptWord("primary")) {
        out = "CREATE UNIQUE INDEX " + out.substr(out.find("INDEX ") + 6);
      } else if (AcceptWord("disallow") || AcceptWord("ignore")) {
        ExpectWord("null");
      } else {
        Fail("expected PRIMARY, DISALLOW NULL or IGNORE NULL");
      }
    } while (!AtEnd());
  }
  if (AcceptWord("where")) return out + name + " ON " + table + " " + columns + " WHERE " + Sql(Expression());
  return out + name + " ON " + table + " " + columns;
}

std::string JetTranslator::Drop() {
  ExpectWord("drop");
  std::string kind;
  if (AcceptWord("table")) kind = "TABLE";
  else if (AcceptWord("index")) kind = "INDEX";
  else if (AcceptWord("view")) kind = "VIEW";
  else if (IsWord("procedure") || IsWord("proc") || IsWord("user") || IsWord("group"))
    Unsupported("DROP " + rtl::UpperCase(Peek().text));
  else {
    pos_ = 0;
    return Verbatim();  // DROP TRIGGER
  }
  std::string out = "DROP " + kind + " ";
  if (AcceptWord("if")) {
    ExpectWord("exists");
    out += "IF EXISTS ";
  }
  out += QualifiedName();
  // DROP INDEX ix ON t: index names are unique in the whole SQLite database.
  if (kind == "INDEX" && AcceptWord("on")) QualifiedName();
  return out;
}

std::string JetTranslator::Alter() {
  ExpectWord("alter");
  ExpectWord("table");
  const std::string table = QualifiedName();
  const std::string prefix = "ALTER TABLE " + table;
  if (AcceptWord("add")) {
    std::string constraintName;
    if (AcceptWord("constraint")) constraintName = Identifier();
    if (IsWord("primary") || IsWord("unique")) {
      // SQLite adds no constraint to an existing table; a unique index keeps the rule.
      if (AcceptWord("primary")) ExpectWord("key");
      else Next();
      if (constraintName.empty()) Fail("ADD PRIMARY KEY needs a CONSTRAINT name");
      return "CREATE UNIQUE INDEX " + constraintName + " ON " + table + " " + IndexColumns();
    }
    if (IsWord("foreign") || IsWord("check")) Unsupported("adding a FOREIGN KEY or CHECK to an existing table");
    if (!constraintName.empty()) Fail("expected PRIMARY KEY or UNIQUE");
    AcceptWord("column");
    bool isCounter = false;
    std::string counterName;
    const std::string column = ColumnDefinition(true, isCounter, counterName);
    if (IsSymbol(",")) Unsupported("adding several columns in one ALTER TABLE");
    return prefix + " ADD COLUMN " + column;
  }
  if (AcceptWord("drop")) {
    if (AcceptWord("constraint")) return "DROP INDEX " + Identifier();
    AcceptWord("column");
    const std::string column = Identifier();
    if (IsSymbol(",")) Unsupported("dropping several columns in one ALTER TABLE");
    return prefix + " DROP COLUMN " + column;
  }
  if (IsWord("alter")) Unsupported("ALTER COLUMN (changing the type of a column)");
  pos_ = 0;
  return Verbatim();  // RENAME TO, RENAME COLUMN: the engine's own forms
}

}  // namespace vesk::db
