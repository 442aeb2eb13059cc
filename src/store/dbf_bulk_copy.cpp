/*
 * Locates a table's DBF file in a folder, reads its field names and record count, and copies its
 * rows into a database table in one of two ways. CopyDbfBySelect registers the dbf virtual-table
 * module and attaches the file as a temporary table. It also registers a row-counter function and
 * runs one INSERT ... SELECT whose WHERE calls the counter, so progress is reported while the
 * single statement runs; the AttachedSource destructor removes the table and the function again.
 * CopyDbfByRows reads records in chunks, skips deleted ones, binds converted values to a prepared
 * insert and commits every `batch` rows. Both report progress every 4096 rows and once more at the
 * end.
 */
#include "store/dbf_bulk_copy.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "db/connection.h"
#include "db/folder/dbf_table.h"
#include "db/folder/sqlite_dbf_vtab.h"
#include "db/folder/sqlite_vtab_arguments.h"
#include "db/sqlite/sqlite_driver.h"
#include "db/write_transaction.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "rtl/stream.h"
#include "store/dbf_import_settings.h"

namespace vesk::store {
namespace {

namespace fs = std::filesystem;

// Rows between two progress reports.
constexpr std::uint64_t kReportEvery = 4096;
// Records read from the file at a time by the row-by-row copy.
constexpr std::uint32_t kChunkRecords = 2048;
// The temporary virtual table of the INSERT ... SELECT.
constexpr const char* kSourceTable = "vesk_dbf_import_source";

// The DbfTable takes ownership of the read-only stream; `fallback` is passed on with it.
std::unique_ptr<db::DbfTable> OpenDbf(const std::string& file, rtl::CodePage fallback) {
  return std::make_unique<db::DbfTable>(std::make_unique<TFileStream>(file, TFileStream::fmOpenRead), file, fallback);
}

// Only values of fields of type C, M and V count as text, so ValueOf trims only these.
bool IsText(const db::DbfField& f) { return f.type == 'C' || f.type == 'M' || f.type == 'V'; }

// Doubles each embedded double quote, so a"b becomes "a""b".
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Strips spaces only, so "  AB  " gives "AB" and a value of all blanks gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Any result other than SQLITE_OK is thrown as a db::SqliteError built from the handle and `what`.
void Check(sqlite3* db, int rc, const std::string& what) {
  if (rc != SQLITE_OK) throw db::SqliteError(db, db::ErrorCategory::Statement, what);
}

// The per-row counter the INSERT ... SELECT calls, so the progress moves
// while the one statement runs.
struct SelectCounter {
  std::uint64_t rows = 0;
  // Points at the caller's RowProgress, which may be empty and is tested before each call.
  const RowProgress* progress = nullptr;
};

// Counts each row that reaches the WHERE and always answers 1, so no row is filtered out; reports
// come at 4096, 8192 and so on.
void CountRow(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* counter = static_cast<SelectCounter*>(sqlite3_user_data(ctx));
  if (++counter->rows % kReportEvery == 0 && *counter->progress) (*counter->progress)(counter->rows);
  sqlite3_result_int(ctx, 1);
}

// Removes the temporary table and the counter function on every way out.
class AttachedSource {
 public:
  // The module is registered before the CREATE VIRTUAL TABLE that uses it, and attached_ is set
  // only after that create succeeds, so the destructor drops only a table this object made.
  AttachedSource(sqlite3* db, const std::string& file, rtl::CodePage fallback, SelectCounter& counter) : db_(db) {
    db::RegisterDbfModule(db);
    const std::string create = std::string("CREATE VIRTUAL TABLE temp.") + kSourceTable +
                               " USING dbf(file=" + db::QuoteVtabArgument(file) +
                               ", charset=" + db::QuoteVtabArgument(CodePageName(fallback)) + ", trim=1)";
    Check(db, sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), "Cannot attach '" + file + "'");
    attached_ = true;
    Check(db,
          sqlite3_create_function_v2(db, "vesk_import_row", 0, SQLITE_UTF8, &counter, CountRow, nullptr, nullptr,
                                     nullptr),
          "Cannot register the row counter");
  }
  // Passing null callbacks to sqlite3_create_function_v2 removes the function; results are ignored
  // here because a destructor must not throw.
  ~AttachedSource() {
    sqlite3_create_function_v2(db_, "vesk_import_row", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (attached_)
      sqlite3_exec(db_, (std::string("DROP TABLE temp.") + kSourceTable).c_str(), nullptr, nullptr, nullptr);
  }
  AttachedSource(const AttachedSource&) = delete;
  AttachedSource& operator=(const AttachedSource&) = delete;

 private:
  sqlite3* db_;
  bool attached_ = false;
};

// Float values of D and T fields become a TDateTime of that number; other floats stay doubles. A
// Null becomes an empty Variant.
Variant ValueOf(const db::DbfField& field, const db::DbfValue& v) {
  switch (v.kind) {
    case db::DbfValue::Kind::Null:
      return {};
    case db::DbfValue::Kind::Int:
      return Variant(v.i);
    case db::DbfValue::Kind::Float:
      if (field.type == 'D' || field.type == 'T') return Variant(TDateTime(v.f));
      return Variant(v.f);
    case db::DbfValue::Kind::Text:
      return Variant(std::string(IsText(field) ? TrimBlanks(v.bytes) : v.bytes));
    case db::DbfValue::Kind::Blob:
      return Variant(Bytes(v.bytes.begin(), v.bytes.end()));
  }
  return {};
}

}  // namespace

// Returns the first match in directory order. An unreadable folder ends the loop and throws the
// same error as a missing file.
std::string DbfFileOf(const std::string& folder, const std::string& table) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (rtl::SameText(p.stem().string(), table) && rtl::SameText(p.extension().string(), ".dbf")) return p.string();
  }
  throw std::runtime_error("В папке '" + folder + "' нет файла DBF таблицы '" + table + "'");
}

std::vector<std::string> DbfColumnNames(const std::string& file, rtl::CodePage fallback) {
  const auto dbf = OpenDbf(file, fallback);
  std::vector<std::string> names;
  for (const auto& f : dbf->fields()) names.push_back(f.name);
  return names;
}

std::uint64_t DbfRowCount(const std::string& file, rtl::CodePage fallback) {
  return OpenDbf(file, fallback)->recordCount();
}

// The column list and the select list are identical, because the virtual table's columns carry the
// field names.
std::uint64_t CopyDbfBySelect(sqlite3* db, const std::string& file, rtl::CodePage fallback, const std::string& target,
                              const RowProgress& progress) {
  const auto dbf = OpenDbf(file, fallback);
  std::string columns, values;
  for (const auto& f : dbf->fields()) {
    if (!columns.empty()) {
      columns += ',';
      values += ',';
    }
    columns += Quoted(f.name);
    values += Quoted(f.name);
  }
  // Declared before `source` so that it still exists while the AttachedSource destructor
  // unregisters the function that points at it.
  SelectCounter counter;
  counter.progress = &progress;
  AttachedSource source(db, file, fallback, counter);
  const std::string insert = "INSERT INTO " + Quoted(target) + " (" + columns + ") SELECT " + values + " FROM temp." +
                             kSourceTable + " WHERE vesk_import_row()";
  Check(db, sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr),
        "Cannot copy '" + file + "' into the table " + target);
  // The final report gives the exact total, which is usually not a multiple of 4096.
  if (progress) progress(counter.rows);
  return counter.rows;
}

// The parameter count is checked before any row is written, so a mismatched insert changes
// nothing.
std::uint64_t CopyDbfByRows(const std::string& file, rtl::CodePage fallback, TADOConnection& connection,
                            const std::string& insert, const RowProgress& progress, int batch) {
  const auto dbf = OpenDbf(file, fallback);
  const auto& fields = dbf->fields();
  std::unique_ptr<db::Statement> statement = connection.driver().Prepare(insert);
  if (statement->ParameterCount() != static_cast<int>(fields.size()))
    throw std::runtime_error("The insert into the copy of '" + file + "' has " +
                             std::to_string(statement->ParameterCount()) + " values for " +
                             std::to_string(fields.size()) + " fields");
  std::vector<std::uint8_t> chunk;
  std::string scratch;
  std::uint64_t rows = 0;
  std::unique_ptr<db::WriteTransaction> transaction;
  // With 5000 records, the chunks are 0 to 2047, 2048 to 4095 and 4096 to 4999 (904 records).
  for (std::uint32_t first = 0; first < dbf->recordCount(); first += kChunkRecords) {
    const std::uint32_t count = std::min(kChunkRecords, dbf->recordCount() - first);
    dbf->ReadRecords(first, count, chunk);
    for (std::uint32_t r = 0; r < count; ++r) {
      // Each record sits at r times the record length inside the chunk.
      const std::uint8_t* record = chunk.data() + static_cast<std::size_t>(r) * dbf->recordLength();
      if (db::DbfTable::Deleted(record)) continue;
      // The transaction opens lazily at the first live row after a commit, so no empty transaction
      // is left open at the end.
      if (!transaction) transaction = std::make_unique<db::WriteTransaction>(connection);
      for (std::size_t i = 0; i < fields.size(); ++i)
        statement->Bind(static_cast<int>(i) + 1,
                        ValueOf(fields[i], dbf->Value(fields[i], record, first + r + 1, scratch)));
      statement->Execute();
      // `batch` must be positive. With 5000, commits happen after rows 5000, 10000 and so on, and
      // the remainder is committed after the loop.
      if (++rows % static_cast<std::uint64_t>(batch) == 0) {
        transaction->Commit();
        transaction.reset();
      }
      if (rows % kReportEvery == 0 && progress) progress(rows);
    }
  }
  if (transaction) transaction->Commit();
  if (progress) progress(rows);
  return rows;
}

}  // namespace vesk::store
