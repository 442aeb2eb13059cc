#include "db/sqlite/sqlite_jet_schema.h"

#include <algorithm>
#include <string_view>

#include "db/sqlite/sqlite_driver.h"

namespace vesk::db {
namespace {

// Only ASCII letters are lowered, so names that differ only in the case of non-ASCII letters get
// separate entries.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A NULL column gives an empty view. The view points into the statement's memory and lasts only
// until the next step or reset, so callers copy it first.
std::string_view ColumnText(sqlite3_stmt* st, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string_view();
}

// SQLite's affinity rule: a declared type naming INT is an integer column;
// otherwise one naming CHAR, CLOB or TEXT keeps texts only.
bool HasTextAffinity(std::string_view declared) {
  // A case-insensitive substring test: each declared character is upper-cased and compared with
  // the upper-case word. "varchar(50)" names CHAR, so it is text; "BIGINT" names INT, so it is
  // not.
  const auto names = [&](std::string_view word) {
    return std::search(declared.begin(), declared.end(), word.begin(), word.end(), [](char a, char b) {
             return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
           }) != declared.end();
  };
  return !names("INT") && (names("CHAR") || names("CLOB") || names("TEXT"));
}

}  // namespace

// Finalizing a statement that was never prepared (null) does nothing.
SqliteJetSchema::~SqliteJetSchema() {
  sqlite3_finalize(columns_);
  sqlite3_finalize(definition_);
  sqlite3_finalize(version_);
}

int SqliteJetSchema::SchemaVersion() {
  if (!version_ && sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &version_,
                                      nullptr) != SQLITE_OK)
    throw SqliteError(db_, ErrorCategory::Statement, "Cannot read the schema version");
  // No row gives -1, the same value as the "nothing read yet" state of schemaVersion_. The reset
  // lets the persistent statement run again on the next call.
  const int version = sqlite3_step(version_) == SQLITE_ROW ? sqlite3_column_int(version_, 0) : -1;
  sqlite3_reset(version_);
  return version;
}

bool SqliteJetSchema::Changed() {
  unsigned dataVersion = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion);
  // checkNext_ starts true, so the first call always reads the schema version.
  if (dataVersion == dataVersion_ && !checkNext_) return false;
  dataVersion_ = dataVersion;
  checkNext_ = false;
  const int version = SchemaVersion();
  if (version == schemaVersion_) return false;
  // The first read only records the baseline. For example, the first call reads 7 and returns
  // false; a later CREATE makes it 8, which clears the cache and returns true.
  const bool first = schemaVersion_ < 0;
  schemaVersion_ = version;
  tables_.clear();
  return !first;
}

// A counter's step, kept in the table's definition beside its key.
void SqliteJetSchema::ReadCounterStep(std::string_view name, jet::SchemaTable& table) {
  // A table without an INTEGER primary key needs no definition lookup.
  if (table.counter.empty()) return;
  // COLLATE NOCASE finds the table whatever ASCII case the statement wrote its name in.
  if (!definition_ && sqlite3_prepare_v3(db_, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                         -1, SQLITE_PREPARE_PERSISTENT, &definition_, nullptr) != SQLITE_OK)
    throw SqliteError(db_, ErrorCategory::Statement, "Cannot read the definition of a table");
  sqlite3_bind_text(definition_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  // jet::CounterStepOf parses the step from the CREATE text. When no row matches, counterStep
  // keeps its default.
  if (sqlite3_step(definition_) == SQLITE_ROW) table.counterStep = jet::CounterStepOf(ColumnText(definition_, 0));
  sqlite3_reset(definition_);
  sqlite3_clear_bindings(definition_);
  // A step of 1 drops the counter name, so only a column that steps by another amount stays the
  // counter.
  if (table.counterStep == 1) table.counter.clear();
}

// Absent tables are cached as null, so repeated lookups of a missing name cost one map search
// until Changed() clears the map.
const jet::SchemaTable* SqliteJetSchema::Table(std::string_view name) {
  std::string key = LowerAscii(name);
  if (auto it = tables_.find(key); it != tables_.end()) return it->second.get();
  if (!columns_ && sqlite3_prepare_v3(db_, "SELECT name, type, pk FROM pragma_table_info(?1)", -1,
                                      SQLITE_PREPARE_PERSISTENT, &columns_, nullptr) != SQLITE_OK)
    throw SqliteError(db_, ErrorCategory::Statement, "Cannot read the columns of a table");
  // The length is passed explicitly, so the view needs no terminating NUL. SQLITE_TRANSIENT makes
  // SQLite copy the text.
  sqlite3_bind_text(columns_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  auto table = std::make_unique<jet::SchemaTable>();
  while (sqlite3_step(columns_) == SQLITE_ROW) {
    const std::string_view declared = ColumnText(columns_, 1);
    table->columns.push_back({std::string(ColumnText(columns_, 0)), jet::TypeOfDeclared(declared), std::string(declared),
                              HasTextAffinity(declared)});
    if (sqlite3_column_int(columns_, 2) == 1 && jet::SameAsciiName(declared, "integer"))
      table->counter = table->columns.back().name;  // the row id: a counter when it steps
  }
  sqlite3_reset(columns_);
  sqlite3_clear_bindings(columns_);
  if (!table->columns.empty()) ReadCounterStep(name, *table);
  if (table->columns.empty()) table.reset();
  else table->Sign();
  return tables_.emplace(std::move(key), std::move(table)).first->second.get();
}

}  // namespace vesk::db
