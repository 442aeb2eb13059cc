// Jet statements that SQLite runs as several. A column's type changes, or a
// counter is added, by SQLite's own way of altering a table: a new table with
// the changed definition, the rows copied into it in their order, the old
// one dropped and the new one renamed, its indexes and triggers made again;
// all in one transaction, so a value that does not fit leaves everything as
// it was.

#include "db/sqlite/sqlite_jet_plan.h"

#include <optional>
#include <string>
#include <vector>

#include "db/db_error.h"
#include "db/sql/jet_lexer.h"
#include "db/sql/sql_text.h"
#include "db/sqlite/sqlite_driver.h"

namespace vesk::db {
namespace {

// One prepared statement, finalized when it goes.
class Prepared {
 public:
  // If preparing fails, the constructor throws and the destructor never runs. On error
  // sqlite3_prepare_v2 leaves stmt_ null, so nothing is left to finalize.
  Prepared(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      throw SqliteError(db, ErrorCategory::Statement, {});
  }
  // The statement is finalized on every path, including one where Step threw.
  ~Prepared() { sqlite3_finalize(stmt_); }
  // Copying is deleted, so each statement is finalized by exactly one owner.
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  Prepared& Bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view only needs to live until Bind
    // returns.
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Prepared& Bind(int i, sqlite3_int64 n) {
    sqlite3_bind_int64(stmt_, i, n);
    return *this;
  }
  // A row; false at the end. DbError with the engine's message on failure.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code, SQLITE_BUSY included, throws with the message the connection holds.
    throw SqliteError(db_, ErrorCategory::Statement, {});
  }
  std::string Text(int i) const {
    const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // A NULL column gives empty text. The byte count keeps embedded zero bytes, and
    // sqlite3_column_text is called before sqlite3_column_bytes.
    return s ? std::string(s, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  sqlite3_int64 Int(int i) const { return sqlite3_column_int64(stmt_, i); }
  sqlite3_stmt* Raw() const { return stmt_; }
  // Call this before Text: the conversion done by sqlite3_column_text can change the type SQLite
  // reports.
  bool IsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
  void Reset() {
    // Reset and clearing the bindings let FirstRefused run the same statement once per rowid.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const std::string& sql) {
  // The SQL text may hold several statements. SqliteError reads the message from the connection.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    throw SqliteError(db, ErrorCategory::Statement, {});
}

// A write transaction, or a savepoint inside the caller's; rolled back
// unless committed.
class WriteTransaction {
 public:
  // If the connection is already inside a transaction, this becomes a savepoint. Otherwise BEGIN
  // IMMEDIATE takes the write lock at the start. When Execute wraps RebuildSqliteTable, the inner
  // one is therefore a savepoint.
  explicit WriteTransaction(sqlite3* db) : db_(db), nested_(!sqlite3_get_autocommit(db)) {
    Exec(db_, nested_ ? "SAVEPOINT jet_plan" : "BEGIN IMMEDIATE");
  }
  ~WriteTransaction() {
    // done_ is set only after a successful Commit. A Commit that throws leaves it false, so the
    // work is rolled back.
    if (done_) return;
    if (nested_) {
      // ROLLBACK TO undoes the work but keeps the savepoint. RELEASE then removes it, leaving the
      // caller's transaction open.
      sqlite3_exec(db_, "ROLLBACK TO jet_plan", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "RELEASE jet_plan", nullptr, nullptr, nullptr);
    } else if (!sqlite3_get_autocommit(db_)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  void Commit() {
    Exec(db_, nested_ ? "RELEASE jet_plan" : "COMMIT");
    done_ = true;
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

 private:
  sqlite3* db_;
  bool nested_;
  bool done_ = false;
};

// Renaming with the legacy rule: the engine's newer rule reads every view
// and trigger of the file, which fails while the old table is gone.
class LegacyRename {
 public:
  explicit LegacyRename(sqlite3* db) : db_(db) {
    Prepared q(db, "PRAGMA legacy_alter_table");
    // The current setting is read so the destructor can restore it.
    was_ = q.Step() && q.Int(0) != 0;
    Exec(db, "PRAGMA legacy_alter_table=ON");
  }
  ~LegacyRename() {
    // The setting is turned off only if it was off before. Errors are ignored in the destructor.
    if (!was_) sqlite3_exec(db_, "PRAGMA legacy_alter_table=OFF", nullptr, nullptr, nullptr);
  }
  LegacyRename(const LegacyRename&) = delete;
  LegacyRename& operator=(const LegacyRename&) = delete;

 private:
  sqlite3* db_;
  bool was_ = false;
};

std::string NameOf(const JetToken& t) {
  // A bare word is used as written, and a quoted name is unquoted.
  return t.kind == JetTokenKind::Word ? std::string(t.text) : UnquoteSqlSection(t.text);
}

// Names are compared without regard to letter case.
bool SameName(const std::string& a, const std::string& b) { return sqlite3_stricmp(a.c_str(), b.c_str()) == 0; }

// These words begin either a column constraint or a table constraint. They serve both to tell a
// column element from a table constraint and to find where a column's type ends.
bool IsConstraintWord(const JetToken& t) {
  if (t.kind != JetTokenKind::Word) return false;
  for (std::string_view w : {"constraint", "primary", "not", "null", "default", "unique", "check", "references",
                             "collate", "generated", "as", "foreign"})
    if (SameWord(t.text, w)) return true;
  return false;
}

// A CREATE TABLE statement read into its parts: the text before the
// elements, each element (a column or a table constraint) with its tokens,
// and the text after them (WITHOUT ROWID...).
struct TableText {
  std::vector<JetToken> tokens;  // views of `sql`
  std::string sql;
  // bodyBegin is just past the opening '(' and bodyEnd is at the closing ')'.
  std::size_t bodyBegin = 0, bodyEnd = 0;  // offsets of the elements' text
  struct Element {
    std::size_t first, last;  // tokens
    bool column;
  };
  std::vector<Element> elements;

  // The element's original text is returned from its first token to the end of its last, with the
  // spacing in between kept.
  std::string ElementText(const Element& e) const {
    const std::size_t begin = tokens[e.first].offset;
    const std::size_t end = tokens[e.last].offset + tokens[e.last].text.size();
    return sql.substr(begin, end - begin);
  }
};

TableText ReadTableText(std::string sql) {
  TableText t;
  t.sql = std::move(sql);
  t.tokens = LexJet(t.sql);
  std::size_t i = 0;
  while (t.tokens[i].kind != JetTokenKind::End && t.tokens[i].text != "(") ++i;
  if (t.tokens[i].kind == JetTokenKind::End)
    throw DbError(ErrorCategory::Statement, "The table is not made of columns (CREATE TABLE ... AS)");
  t.bodyBegin = t.tokens[i].offset + 1;
  // depth counts nested parentheses, so the comma in DECIMAL(10,2) or inside a CHECK does not
  // split an element.
  int depth = 0;
  std::size_t first = i + 1;
  for (++i; t.tokens[i].kind != JetTokenKind::End; ++i) {
    const JetToken& tok = t.tokens[i];
    const bool symbol = tok.kind == JetTokenKind::Symbol;
    if (symbol && tok.text == "(") ++depth;
    if (symbol && ((tok.text == "," && depth == 0) || (tok.text == ")" && depth == 0))) {
      // Checking i > first skips an empty element, such as one left by two commas in a row.
      if (i > first) t.elements.push_back({first, i - 1, !IsConstraintWord(t.tokens[first])});
      first = i + 1;
      if (tok.text == ")") {
        t.bodyEnd = tok.offset;
        return t;
      }
      continue;
    }
    // The depth is lowered only after the depth-0 check, so an inner ')' closes its own level and
    // not the body.
    if (symbol && tok.text == ")") --depth;
  }
  // Reached when no ')' closes the body before the end of the text.
  throw DbError(ErrorCategory::Statement, "The table's definition cannot be read");
}

// The old column's constraints (NOT NULL, DEFAULT, PRIMARY KEY...) without
// its collation, which follows its type.
std::string KeptConstraints(const TableText& t, const TableText::Element& e) {
  // This skips the column's name and its type tokens, up to the first constraint word.
  std::size_t i = e.first + 1;
  while (i <= e.last && !IsConstraintWord(t.tokens[i])) ++i;
  std::string out;
  for (; i <= e.last; ++i) {
    if (t.tokens[i].kind == JetTokenKind::Word && SameWord(t.tokens[i].text, "collate")) {
      // Skipping one more token drops the collation's name along with COLLATE.
      ++i;
      continue;
    }
    // Tokens are rejoined with single spaces, so " NOT NULL DEFAULT 0" keeps its meaning but not
    // its original layout.
    out.append(1, ' ').append(t.tokens[i].text);
  }
  return out;
}

struct ColumnInfoRow {
  std::string name;
  bool key = false;
};

// "row 3 (id = 5)": the row's place in the table's order and its key.
std::string DescribeRow(sqlite3* db, const std::string& table, const std::vector<ColumnInfoRow>& columns,
                        sqlite3_int64 rowid) {
  // Counting the rowids not greater than this one gives its 1-based place. With rowids 2, 7 and 9,
  // rowid 9 is "row 3".
  Prepared place(db, "SELECT count(*) FROM " + table + " WHERE rowid <= ?1");
  place.Bind(1, rowid).Step();
  std::string out = "row " + std::to_string(place.Int(0));
  std::string keys;
  for (const ColumnInfoRow& c : columns) {
    if (!c.key) continue;
    Prepared value(db, "SELECT " + BacktickQuoted(c.name) + " FROM " + table + " WHERE rowid = ?1");
    value.Bind(1, rowid).Step();
    // Each key column takes one query, and a Null key is shown as "Null".
    keys += (keys.empty() ? "" : ", ") + c.name + " = " + (value.IsNull(0) ? "Null" : value.Text(0));
  }
  return keys.empty() ? out : out + " (" + keys + ")";
}

DbError DoesNotFit(const jet::TableRebuild& r, const std::string& row, const std::string& why) {
  return DbError(ErrorCategory::Statement, "ALTER COLUMN " + r.column + ": the value of " + row + " of " + r.table +
                                               " does not fit the new type" + (why.empty() ? "" : ": " + why));
}

// The first row, in the table's order, whose value the conversion refuses.
std::optional<sqlite3_int64> FirstRefused(sqlite3* db, const std::string& table, const std::string& value,
                                          std::string& why) {
  // The conversion expression is run again on each row alone, in rowid order, so the first row
  // that fails can be named.
  Prepared rows(db, "SELECT rowid FROM " + table + " ORDER BY rowid");
  Prepared one(db, "SELECT " + value + " FROM " + table + " WHERE rowid = ?1");
  while (rows.Step()) {
    const sqlite3_int64 rowid = rows.Int(0);
    try {
      // Only an error matters here, so the step's result is ignored. Reset clears the binding
      // before the next rowid.
      one.Bind(1, rowid).Step();
      one.Reset();
    } catch (const DbError& e) {
      why = e.engineMessage();
      return rowid;
    }
  }
  return std::nullopt;
}

}  // namespace

void RebuildSqliteTable(sqlite3* db, const jet::TableRebuild& r) {
  std::string name, createSql;
  {
    // The name is matched without case, and its stored spelling is used from here on.
    Prepared q(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!q.Bind(1, r.table).Step()) throw DbError(ErrorCategory::Statement, "No such table: " + r.table);
    name = q.Text(0);
    createSql = q.Text(1);
  }
  const std::string table = BacktickQuoted(name);
  std::vector<ColumnInfoRow> columns;
  bool rowidAlias = false;
  {
    Prepared q(db, "SELECT name, pk, type FROM pragma_table_info(?1)");
    q.Bind(1, name);
    int keys = 0;
    bool integerKey = false;
    while (q.Step()) {
      columns.push_back({q.Text(0), q.Int(1) > 0});
      if (q.Int(1) > 0) {
        ++keys;
        // Only the last key column's type is kept, which matters only when there is exactly one
        // key.
        integerKey = sqlite3_stricmp(q.Text(2).c_str(), "integer") == 0;
      }
    }
    // A single INTEGER key is the rowid alias, so copying that column already carries the rowid.
    rowidAlias = keys == 1 && integerKey;
  }
  bool found = false;
  for (const ColumnInfoRow& c : columns) found = found || SameName(c.name, r.column);
  // Adding a column that exists, or altering one that is missing, is refused.
  if (found == r.add)
    throw DbError(ErrorCategory::Statement,
                  (r.add ? "The table " + name + " has a column " : "The table " + name + " has no column ") + r.column);

  // Indexes and triggers are read before the old table is dropped, because dropping it removes
  // them.
  std::vector<std::string> dependents;  // indexes and triggers, made again
  {
    // Requiring sql IS NOT NULL leaves out the automatic indexes behind UNIQUE and PRIMARY KEY
    // constraints. SQLite makes those itself with the new table.
    Prepared q(db, "SELECT sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND type IN ('index', 'trigger') "
                "AND sql IS NOT NULL");
    q.Bind(1, name);
    while (q.Step()) dependents.push_back(q.Text(0));
  }

  // The new definition: the column's element replaced, or the new column
  // after the last column.
  const TableText text = ReadTableText(createSql);
  std::string body;
  // The added column goes after the last column element, so table constraints stay after all the
  // columns.
  std::size_t lastColumn = 0;
  for (std::size_t i = 0; i < text.elements.size(); ++i)
    if (text.elements[i].column) lastColumn = i;
  for (std::size_t i = 0; i < text.elements.size(); ++i) {
    const TableText::Element& e = text.elements[i];
    if (!body.empty()) body += ", ";
    if (!r.add && e.column && SameName(NameOf(text.tokens[e.first]), r.column)) {
      body += r.definition;
      // The new definition says only the type: the column keeps its rules.
      if (r.keepConstraints) body += KeptConstraints(text, e);
    } else {
      body += text.ElementText(e);
    }
    if (r.add && i == lastColumn) body += ", " + r.definition;
  }
  const std::string rebuilt = BacktickQuoted("jet_rebuild_" + name);
  // Whatever follows the closing ')', such as WITHOUT ROWID, is kept.
  const std::string create =
      "CREATE TABLE " + rebuilt + " (" + body + ")" + text.sql.substr(text.bodyEnd + 1);

  std::string names, values;
  // Copying rowid keeps each row's rowid. It is skipped when a single INTEGER key already carries
  // the rowid, and when a column is added.
  if (!rowidAlias && !r.add) {
    names = "rowid";
    values = "rowid";
  }
  for (const ColumnInfoRow& c : columns) {
    if (!names.empty()) {
      names += ", ";
      values += ", ";
    }
    names += BacktickQuoted(c.name);
    // The altered column takes r.value, an expression over the old row.
    values += !r.add && SameName(c.name, r.column) ? r.value : BacktickQuoted(c.name);
  }
  if (r.add) {
    names += ", " + BacktickQuoted(r.column);
    // The counter is seed + step·(n - 1), with n taken in rowid order. With seed 10 and step 5,
    // the rows get 10, 15 and 20.
    values += ", " + std::to_string(r.seed) + " + " + std::to_string(r.step) +
              " * (row_number() OVER (ORDER BY rowid) - 1)";
  }

  // Everything from here on is in one transaction or savepoint, so any throw undoes the new table,
  // the drop and the rename.
  WriteTransaction transaction(db);
  std::optional<sqlite3_int64> sequence;
  // sqlite_sequence exists only once some AUTOINCREMENT table has been made, so its presence is
  // checked before it is read.
  if (Prepared q(db, "SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'"); q.Step()) {
    Prepared seq(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1");
    // The old counter is read before the drop so it can be put back afterwards.
    if (seq.Bind(1, name).Step()) sequence = seq.Int(0);
  }
  Exec(db, create);
  try {
    Exec(db, "INSERT INTO " + rebuilt + " (" + names + ") SELECT " + values + " FROM " + table + " ORDER BY rowid");
  } catch (const DbError& e) {
    std::string why = e.engineMessage();
    // An error while adding a column is rethrown as it is. For an altered column, the first
    // refused row is named if one can be found, and otherwise the original error is rethrown.
    if (r.add) throw;
    const auto row = FirstRefused(db, table, r.value, why);
    if (!row) throw;
    throw DoesNotFit(r, DescribeRow(db, table, columns, *row), why);
  }
  // The first value in rowid order that is longer than maxLength fails the whole rebuild.
  if (r.maxLength > 0) {
    Prepared q(db, "SELECT rowid FROM " + rebuilt + " WHERE length(" + BacktickQuoted(r.column) + ") > " +
                    std::to_string(r.maxLength) + " ORDER BY rowid LIMIT 1");
    if (q.Step())
      throw DoesNotFit(r, DescribeRow(db, table, columns, q.Int(0)),
                       "longer than " + std::to_string(r.maxLength) + " characters");
  }
  Exec(db, "DROP TABLE " + table);
  {
    // The legacy renaming rule is in force only for this one rename.
    LegacyRename legacy(db);
    Exec(db, "ALTER TABLE " + rebuilt + " RENAME TO " + table);
  }
  // The indexes and triggers name the table as before, which is the rebuilt table's name now.
  for (const std::string& sql : dependents) Exec(db, sql);
  // A counter added to a table without rows starts at its seed.
  if (r.add) {
    Prepared q(db, "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                   "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
    // seq is set to seed - step. With seed 1 and step 1 it is 0, so the first key is 1.
    q.Bind(1, name).Bind(2, r.seed - r.step).Step();
  }
  // The counter goes on from where it was, not from the highest key left.
  if (sequence) {
    // max keeps whichever is greater: the old counter or what the copy left.
    Prepared q(db, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
    q.Bind(1, name).Bind(2, *sequence).Step();
  }
  transaction.Commit();
}

// The generated query is cached by valuesSql. For a crosstab that is not fixed, a cached entry is
// reused only while the file's data version and this connection's total changes are the same as
// when it was built. For a fixed one both are 0, so its entry is always reused.
std::string SqliteCrosstabValues::Query(sqlite3* db, const jet::Crosstab& crosstab) {
  unsigned dataVersion = 0;
  if (!crosstab.fixed) sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion);
  const sqlite3_int64 changes = crosstab.fixed ? 0 : sqlite3_total_changes64(db);
  if (auto it = entries_.find(crosstab.valuesSql);
      it != entries_.end() && it->second.dataVersion == dataVersion && it->second.changes == changes)
    return it->second.query;
  std::vector<jet::PivotValue> values;
  Prepared q(db, crosstab.valuesSql);
  while (q.Step()) {
    jet::PivotValue v;
    // Each value read becomes a SQL literal for the generated query. A Null leaves the literal
    // empty.
    switch (sqlite3_column_type(q.Raw(), 0)) {
      case SQLITE_INTEGER: v.literal = std::to_string(q.Int(0)); break;
      case SQLITE_FLOAT: AppendFloatLiteral(v.literal, sqlite3_column_double(q.Raw(), 0)); break;
      case SQLITE_TEXT: v.literal = QuoteText(q.Text(0)); break;
      case SQLITE_NULL: break;
      default: throw DbError(ErrorCategory::Statement, "TRANSFORM: a binary value cannot name a column");
    }
    // Column 1 gives the name of the generated column.
    v.name = q.Text(1);
    values.push_back(std::move(v));
  }
  // The cache is capped at 64 entries by clearing it completely.
  if (entries_.size() >= 64) entries_.clear();
  Entry& entry = entries_[crosstab.valuesSql];
  entry = {dataVersion, changes, CrosstabQuery(crosstab, values)};
  return entry.query;
}

// A plan statement takes no parameters, so any Bind throws.
void SqlitePlanStatement::Bind(int index, const Variant&) {
  throw DbError(ErrorCategory::Statement, "The statement has no parameter " + std::to_string(index));
}

// No rows are ever produced: rows and columns are cleared, and then the plan is run.
void SqlitePlanStatement::FetchAll(ResultSet& out) {
  out.ClearRows();
  out.columns.clear();
  Execute();
}

int SqlitePlanStatement::Execute() {
  // One transaction covers sql_, the plan and the statements that follow it. RebuildSqliteTable's
  // own transaction nests inside it as a savepoint.
  WriteTransaction transaction(db_);
  if (!sql_.empty()) Exec(db_, sql_);
  if (plan_->kind == jet::Plan::Kind::Rebuild) RebuildSqliteTable(db_, plan_->rebuild);
  else if (plan_->kind == jet::Plan::Kind::Crosstab)
    throw DbError(ErrorCategory::Statement, "A crosstab is a query: its rows are read, not run");
  for (const std::string& sql : plan_->after) Exec(db_, sql);
  transaction.Commit();
  return 0;
}

}  // namespace vesk::db
