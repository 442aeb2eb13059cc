// Jet's definitions read into the tree: CREATE TABLE and column definitions
// (their types' meaning: text, memo, counter), CREATE INDEX with Jet's WITH
// options, CREATE VIEW, DROP, and ALTER TABLE's ADD, DROP and ALTER forms.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// Lower-case first words of a column type that ColumnType reads as Memo; entries are compared
// exactly, so the caller must lower-case.
constexpr std::array<std::string_view, 6> kMemoTypes{"memo", "longtext", "longchar", "note", "ntext", "hyperlink"};
// First words read as a counter column, whose (seed, step) arguments CounterSeedAndStep reads.
constexpr std::array<std::string_view, 3> kCounterTypes{"counter", "autoincrement", "identity"};
// First words read as Text; any first word that starts with "national" or "character" is Text too.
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

// After CREATE, the next one or two words choose the form: TABLE (optionally TEMP or TEMPORARY),
// INDEX or UNIQUE INDEX, VIEW; procedures, users and groups are refused, and anything else is
// passed through whole.
std::string JetTranslator::Create() {
  ExpectWord("create");
  // TEMP is only looked at here, with one word of lookahead, so that CreateTable can consume it
  // itself.
  if (IsWord("table") || ((IsWord("temp") || IsWord("temporary")) && IsWord("table", 1))) return CreateTable();
  if (IsWord("index") || (IsWord("unique") && IsWord("index", 1))) {
    const jet::CreateIndex index = CreateIndex();
    // Binding runs once the whole statement has been read and before it is printed; each form here
    // keeps that order.
    binder_.Bind();
    return printer_.PrintCreateIndex(index);
  }
  if (IsWord("unique")) {
    Next();
    Fail("expected INDEX");
  }
  if (AcceptWord("view")) {
    jet::CreateView view;
    view.name = Name();
    if (AcceptSymbol("(")) {
      for (bool first = true; first || AcceptSymbol(","); first = false) {
        // A view's column names are kept as token positions, not as text.
        view.columns.push_back(static_cast<std::uint32_t>(pos_));
        Identifier();
      }
      ExpectSymbol(")");
    }
    ExpectWord("as");
    view.select = SelectQuery();
    binder_.Bind();
    return printer_.PrintCreateView(view);
  }
  if (IsWord("procedure") || IsWord("proc") || IsWord("user") || IsWord("group"))
    Unsupported("CREATE " + rtl::UpperCase(Peek().text));
  // CREATE VIRTUAL TABLE, CREATE TRIGGER: the engine's own forms.
  pos_ = 0;
  return Verbatim();
}

// Reads TEMP, IF NOT EXISTS, the name and either AS SELECT or the element list, binds, and then
// adds a plan statement that seeds the engine's sequence for a counter whose seed or step is not
// 1.
std::string JetTranslator::CreateTable() {
  jet::CreateTable table;
  table.temporary = AcceptWord("temp") || AcceptWord("temporary");
  ExpectWord("table");
  if (AcceptWord("if")) {
    ExpectWord("not");
    ExpectWord("exists");
    table.ifNotExists = true;
  }
  table.name = Name();
  if (AcceptWord("as")) {
    table.asSelect = SelectQuery();
  } else {
    ExpectSymbol("(");
    TableElements(table);
    ExpectSymbol(")");
  }
  binder_.Bind();
  for (const jet::ColumnDef& c : table.columns) {
    // Plain COUNTER or COUNTER(1, 1) needs no seeding; at most one counter can reach the code
    // below, since TableElements refuses a second.
    if (c.type.kind != jet::ColumnType::Kind::Counter || (c.type.seed == 1 && c.type.step == 1)) continue;
    if (target_ == JetTarget::Postgres) Unsupported("COUNTER(seed, step)");
    // The engine's counter goes on from the last number it gave, kept per
    // table in its sequence table: the seed is given as that last number.
    const std::string name = QuoteText(NameText(tokens_[table.name.token + 2 * (table.name.parts - 1)]));
    plan_ = std::make_shared<jet::Plan>();
    // The stored last number is one step before the seed: COUNTER(100, 10) stores 90. The row is
    // added only when the table has none in sqlite_sequence yet.
    plan_->after.push_back("INSERT INTO sqlite_sequence (name, seq) SELECT " + name + ", " +
                           std::to_string(c.type.seed - c.type.step) +
                           " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = " + name + ")");
  }
  return printer_.PrintCreateTable(table);
}

void JetTranslator::TableElements(jet::CreateTable& table) {
  // Empty until a COUNTER column has been read; a PRIMARY KEY written before the counter column is
  // therefore kept as written.
  std::string counter;  // the COUNTER column, which becomes the row id
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    // Zero means no CONSTRAINT name: token 0 is always the statement's first word (CREATE), never
    // a name.
    std::uint32_t constraintName = 0;
    if (AcceptWord("constraint")) {
      constraintName = static_cast<std::uint32_t>(pos_);
      Identifier();
    }
    if (IsWord("primary") || IsWord("unique")) {
      jet::TableConstraint constraint;
      constraint.name = constraintName;
      const bool primary = AcceptWord("primary");
      if (primary) ExpectWord("key");
      else Next();
      constraint.columns = IndexColumnList();
      constraint.kind = primary ? jet::TableConstraint::Kind::PrimaryKey : jet::TableConstraint::Kind::Unique;
      // With a counter already read, PRIMARY KEY over that counter alone and with no ASC/DESC is
      // dropped (the continue records nothing), while a key over any other columns becomes UNIQUE.
      if (primary && !counter.empty()) {
        // The counter is the key already; a key over other columns stays unique.
        const auto& columns = constraint.columns;
        if (columns.size() == 1 && columns.front().direction == jet::OrderTerm::Direction::None &&
            rtl::SameText(NameText(tokens_[columns.front().token]), counter))
          continue;
        constraint.kind = jet::TableConstraint::Kind::Unique;
      }
      // Items keep the written order of columns and constraints as (is-column, index) pairs.
      table.items.push_back({false, table.constraints.size()});
      table.constraints.push_back(std::move(constraint));
    } else if (IsWord("foreign") || IsWord("check")) {
      jet::TableConstraint constraint;
      constraint.kind = jet::TableConstraint::Kind::AsWritten;
      constraint.name = constraintName;
      int depth = 0;
      // Tokens are copied up to the ',' or ')' that ends the element at parenthesis depth 0, or up
      // to End.
      while (Peek().kind != JetTokenKind::End && (depth > 0 || !(IsSymbol(",") || IsSymbol(")")))) {
        if (IsSymbol("(")) ++depth;
        if (IsSymbol(")")) --depth;
        // Each copied token is marked as a name unless it is one of the constraint's own keywords.
        const bool name = IsNameToken() && !IsWord("foreign") && !IsWord("key") && !IsWord("references") &&
                          !IsWord("check") && !IsWord("on") && !IsWord("delete") && !IsWord("update") &&
                          !IsWord("cascade") && !IsWord("set") && !IsWord("null") && !IsWord("no") &&
                          !IsWord("action");
        constraint.written.emplace_back(static_cast<std::uint32_t>(pos_), name);
        Next();
      }
      table.items.push_back({false, table.constraints.size()});
      table.constraints.push_back(std::move(constraint));
    } else {
      // A CONSTRAINT name must be followed by a table constraint, not by a column.
      if (constraintName != 0) Fail("expected PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK");
      jet::ColumnDef column = ColumnDefinition();
      if (column.type.kind == jet::ColumnType::Kind::Counter) {
        if (!counter.empty()) Unsupported("a table with two COUNTER columns");
        counter = NameText(tokens_[column.name]);
      }
      table.items.push_back({true, table.columns.size()});
      table.columns.push_back(std::move(column));
    }
  }
}

// Reads a parenthesised list of at least one column, each kept as its token position with ASC,
// DESC or no direction.
std::vector<jet::IndexColumn> JetTranslator::IndexColumnList() {
  ExpectSymbol("(");
  std::vector<jet::IndexColumn> columns;
  for (bool first = true; first || AcceptSymbol(","); first = false) {
    jet::IndexColumn column{static_cast<std::uint32_t>(pos_)};
    Identifier();
    if (AcceptWord("desc")) column.direction = jet::OrderTerm::Direction::Desc;
    else if (AcceptWord("asc")) column.direction = jet::OrderTerm::Direction::Asc;
    columns.push_back(column);
  }
  ExpectSymbol(")");
  return columns;
}

// The kind is decided by the first word alone, lower-cased; unknown types keep the default kind
// and their written text.
jet::ColumnType JetTranslator::ColumnType() {
  if (Peek().kind != JetTokenKind::Word) Fail("expected a column type");
  jet::ColumnType type;
  type.written = Next().text;
  const std::string lower = rtl::LowerCase(type.written);
  // Two-word types: DOUBLE PRECISION, CHARACTER VARYING, NATIONAL CHAR...
  while (Peek().kind == JetTokenKind::Word && !OneOf(kConstraintWords, rtl::LowerCase(Peek().text)) &&
         (lower == "double" || lower == "character" || lower == "national" || lower == "long" ||
          lower == "unsigned")) {
    if (!(IsWord("precision") || IsWord("varying") || IsWord("char") || IsWord("character") ||
          IsWord("varchar") || IsWord("text") || IsWord("binary") || IsWord("big") || IsWord("int")))
      break;
    type.written.append(" ").append(Next().text);
  }
  // The arguments are rebuilt from tokens with ", " after each comma: "DECIMAL( 10,2 )" becomes
  // "(10, 2)". If the text ends first, ExpectSymbol reports the missing ')'.
  if (AcceptSymbol("(")) {
    type.args.assign(1, '(');
    while (!IsSymbol(")") && Peek().kind != JetTokenKind::End) {
      const JetToken& t = Next();
      type.args += t.text;
      if (t.text == ",") type.args += ' ';
    }
    ExpectSymbol(")");
    type.args += ")";
  }
  if (OneOf(kMemoTypes, lower)) {
    type.kind = jet::ColumnType::Kind::Memo;
  } else if (OneOf(kCounterTypes, lower)) {
    type.kind = jet::ColumnType::Kind::Counter;
    CounterSeedAndStep(type);
  } else if (OneOf(kTextTypes, lower) || lower.starts_with("national") || lower.starts_with("character")) {
    type.kind = jet::ColumnType::Kind::Text;
    // Only STRING and ALPHANUMERIC are marked as any-text.
    type.anyText = lower == "string" || lower == "alphanumeric";
  }
  return type;
}

// Reads the name and type, then column constraints until a ',' or ')' at this level or End; a
// default value's own parentheses are read by the expression parser, so they never end the loop.
jet::ColumnDef JetTranslator::ColumnDefinition() {
  jet::ColumnDef column;
  column.name = static_cast<std::uint32_t>(pos_);
  Identifier();
  column.type = ColumnType();
  const bool counter = column.type.kind == jet::ColumnType::Kind::Counter;
  using Kind = jet::ColumnConstraint::Kind;
  // A CONSTRAINT name attaches to the next constraint and is cleared after it.
  std::uint32_t pendingName = 0;
  while (Peek().kind != JetTokenKind::End && !IsSymbol(",") && !IsSymbol(")")) {
    if (AcceptWord("constraint")) {
      pendingName = static_cast<std::uint32_t>(pos_);
      Identifier();
      continue;
    }
    // The option is read and dropped; no constraint is recorded for it.
    if (AcceptWord("with")) {  // WITH COMPRESSION / WITH COMP: Jet's storage of Unicode text
      if (!AcceptWord("compression") && !AcceptWord("comp")) Fail("expected COMPRESSION");
      continue;
    }
    jet::ColumnConstraint c;
    c.name = pendingName;
    if (IsWord("primary")) {
      Next();
      ExpectWord("key");
      c.kind = Kind::PrimaryKey;
    } else if (AcceptWord("unique")) {
      c.kind = Kind::Unique;
    } else if (AcceptWord("not")) {
      ExpectWord("null");
      c.kind = Kind::NotNull;
    } else if (AcceptWord("null")) {
      c.kind = Kind::Null;
    } else if (AcceptWord("default")) {
      c.kind = Kind::Default;
      // Read at the concatenation level so comparison and logic words end the value: in DEFAULT 0
      // NOT NULL the value is 0 and NOT NULL is the next constraint.
      c.value = Concatenation();
    } else if (AcceptWord("references")) {
      c.kind = Kind::References;
      c.table = Name();
      if (IsSymbol("(")) c.columns = IndexColumnList();
    } else if (AcceptWord("collate")) {
      c.kind = Kind::Collate;
      c.token = static_cast<std::uint32_t>(pos_);
      Identifier();
    } else if (counter && AcceptWord("autoincrement")) {
      pendingName = 0;
      continue;
    } else {
      // Any other word is kept one token at a time as an as-written constraint.
      c.token = static_cast<std::uint32_t>(pos_);  // the engine's own words (AUTOINCREMENT, ON CONFLICT...)
      Next();
    }
    column.constraints.push_back(std::move(c));
    pendingName = 0;
  }
  return column;
}

jet::CreateIndex JetTranslator::CreateIndex() {
  jet::CreateIndex index;
  index.unique = AcceptWord("unique");
  ExpectWord("index");
  if (AcceptWord("if")) {
    ExpectWord("not");
    ExpectWord("exists");
    index.ifNotExists = true;
  }
  index.name = Name();
  ExpectWord("on");
  index.table = Name();
  index.columns = IndexColumnList();
  // WITH PRIMARY makes the index the key (unique); IGNORE NULL leaves nulls
  // out of the index, which only makes it smaller; DISALLOW NULL refuses
  // nulls in the indexed columns, which SQLite checks on the columns only.
  if (AcceptWord("with")) {
    // After WITH every remaining token must be an option, so a WHERE cannot follow WITH options.
    do {
      if (AcceptWord("primary")) {
        index.unique = true;
      } else if (AcceptWord("disallow") || AcceptWord("ignore")) {
        // DISALLOW NULL and IGNORE NULL are read and leave nothing in the index.
        ExpectWord("null");
      } else {
        Fail("expected PRIMARY, DISALLOW NULL or IGNORE NULL");
      }
    } while (!AtEnd());
  }
  if (AcceptWord("where")) index.where = Expression();
  return index;
}

std::string JetTranslator::Drop() {
  ExpectWord("drop");
  jet::Drop drop;
  if (AcceptWord("table")) drop.kind = jet::Drop::Kind::Table;
  else if (AcceptWord("index")) drop.kind = jet::Drop::Kind::Index;
  else if (AcceptWord("view")) drop.kind = jet::Drop::Kind::View;
  else if (IsWord("procedure") || IsWord("proc") || IsWord("user") || IsWord("group"))
    Unsupported("DROP " + rtl::UpperCase(Peek().text));
  else {
    // DROP of any other object is copied whole from its first token.
    pos_ = 0;
    return Verbatim();  // DROP TRIGGER
  }
  if (AcceptWord("if")) {
    ExpectWord("exists");
    drop.ifExists = true;
  }
  drop.name = Name();
  // In DROP INDEX name ON table the table name is read and discarded.
  if (drop.kind == jet::Drop::Kind::Index && AcceptWord("on")) Name();
  return printer_.PrintDrop(drop);
}

std::string JetTranslator::Alter() {
  ExpectWord("alter");
  ExpectWord("table");
  jet::AlterTable alter;
  alter.table = Name();
  if (AcceptWord("add")) {
    if (AcceptWord("constraint")) {
      alter.name = static_cast<std::uint32_t>(pos_);
      Identifier();
    }
    if (IsWord("primary") || IsWord("unique")) {
      // SQLite adds no constraint to an existing table; a unique index keeps the rule.
      if (AcceptWord("primary")) ExpectWord("key");
      else Next();
      // A unique index needs a name, which only the CONSTRAINT clause gives.
      if (alter.name == 0) Fail("ADD PRIMARY KEY needs a CONSTRAINT name");
      alter.kind = jet::AlterTable::Kind::AddUnique;
      alter.columns = IndexColumnList();
      return printer_.PrintAlterTable(alter);
    }
    if (IsWord("foreign") || IsWord("check")) Unsupported("adding a FOREIGN KEY or CHECK to an existing table");
    // A CONSTRAINT name must be followed by PRIMARY KEY or UNIQUE.
    if (alter.name != 0) Fail("expected PRIMARY KEY or UNIQUE");
    AcceptWord("column");
    alter.kind = jet::AlterTable::Kind::AddColumn;
    alter.column = ColumnDefinition();
    if (IsSymbol(",")) Unsupported("adding several columns in one ALTER TABLE");
    binder_.Bind();
    // A new COUNTER column cannot simply be added, so the table is rebuilt instead.
    if (alter.column.type.kind == jet::ColumnType::Kind::Counter) return AlterColumn(alter);
    return printer_.PrintAlterTable(alter);
  }
  if (AcceptWord("drop")) {
    // DROP CONSTRAINT names a constraint; any other DROP, with or without COLUMN, names a column.
    alter.kind = AcceptWord("constraint") ? jet::AlterTable::Kind::DropConstraint : jet::AlterTable::Kind::DropColumn;
    if (alter.kind == jet::AlterTable::Kind::DropColumn) AcceptWord("column");
    alter.name = static_cast<std::uint32_t>(pos_);
    Identifier();
    if (alter.kind == jet::AlterTable::Kind::DropColumn && IsSymbol(","))
      Unsupported("dropping several columns in one ALTER TABLE");
    return printer_.PrintAlterTable(alter);
  }
  if (AcceptWord("alter")) {
    AcceptWord("column");
    alter.kind = jet::AlterTable::Kind::AlterColumn;
    alter.column = ColumnDefinition();
    if (alter.column.type.kind == jet::ColumnType::Kind::Counter) Unsupported("changing a column into a COUNTER");
    binder_.Bind();
    return AlterColumn(alter);
  }
  pos_ = 0;
  return Verbatim();  // RENAME TO, RENAME COLUMN: the engine's own forms
}

// ALTER COLUMN, and ADD COLUMN of a COUNTER: the table is made anew (a plan
// the driver runs); the statement's own text is empty.
std::string JetTranslator::AlterColumn(jet::AlterTable& alter) {
  // Builds a Rebuild plan naming the table, the column and its printed definition, and returns
  // empty text so the plan alone does the work.
  if (target_ == JetTarget::Postgres) Unsupported("remaking a table (ALTER COLUMN, ADD COLUMN of a COUNTER)");
  plan_ = std::make_shared<jet::Plan>();
  plan_->kind = jet::Plan::Kind::Rebuild;
  jet::TableRebuild& r = plan_->rebuild;
  r.table = NameText(tokens_[alter.table.token + 2 * (alter.table.parts - 1)]);
  r.column = NameText(tokens_[alter.column.name]);
  printer_.PrintColumn(alter.column, r.definition);
  // Existing constraints are kept only when the new definition brings none of its own.
  r.keepConstraints = alter.column.constraints.empty();
  if (alter.kind == jet::AlterTable::Kind::AddColumn) {
    r.add = true;
    // Only a COUNTER column is added this way, so its seed and step are carried to the rebuild.
    r.seed = alter.column.type.seed;
    r.step = alter.column.type.step;
    return {};
  }
  // The column's old type comes from the binder's schema; when the table or column is not found it
  // is Unknown.
  const jet::SchemaTable* table = binder_.Table(r.table);
  const jet::SchemaColumn* old = table ? table->Find(r.column) : nullptr;
  r.value = printer_.ConvertedColumn(alter.column.type, old ? old->type : jet::ValueType::Unknown,
                                     BacktickQuoted(r.column), r.maxLength);
  return {};
}

// COUNTER(seed[, step]): where the numbering starts and what it adds.
void JetTranslator::CounterSeedAndStep(jet::ColumnType& type) const {
  // With no arguments the type's own seed and step stay as they are.
  if (type.args.empty()) return;
  // The argument text is lexed again, so index 0 is '(' and the seed is at index 1: "(100, 10)"
  // gives "(", "100", ",", "10", ")" and End.
  const std::vector<JetToken> args = LexJet(type.args);
  const auto number = [&](std::size_t i) -> std::optional<std::int64_t> {
    bool negative = false;
    if (args[i].kind == JetTokenKind::Symbol && args[i].text == "-") {
      negative = true;
      ++i;
    }
    if (args[i].kind != JetTokenKind::Number) return std::nullopt;
    const auto n = rtl::TryStrToInt64(args[i].text);
    if (!n) return std::nullopt;
    return negative ? -*n : *n;
  };
  const std::size_t seedAt = 1;
  // A minus sign is a token of its own, so a negative seed pushes the comma one place on: in "(-5,
  // 2)" it is at index 3.
  const std::size_t comma = args[seedAt].text == "-" ? seedAt + 2 : seedAt + 1;
  const auto seed = number(seedAt);
  std::optional<std::int64_t> step = 1;
  // With only a seed the step stays 1: COUNTER(5) gives seed 5, step 1.
  if (args[comma].text == ",") step = number(comma + 1);
  // Any argument that is not a plain whole number, such as 1.5, ends the statement here.
  if (!seed || !step) Fail("COUNTER takes whole numbers: COUNTER(seed, step)");
  // The engine's sequence keeps the highest number given, so the numbers can only rise.
  if (*step < 1) Unsupported("COUNTER with a step below 1");
  type.seed = *seed;
  type.step = *step;
}

}  // namespace vesk::db
