#include "db/sqlite/sqlite_statement.h"

#include <string>

#include "db/sqlite/sqlite_driver.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

int SqliteStatement::ParameterCount() { return sqlite3_bind_parameter_count(lease_.stmt); }

void SqliteStatement::Bind(int index, const Variant& value) {
  sqlite3_stmt* st = lease_.stmt;
  int rc = SQLITE_OK;
  switch (value.kind()) {
    case Variant::Kind::Null:
      rc = sqlite3_bind_null(st, index);
      break;
    case Variant::Kind::Int:
      rc = sqlite3_bind_int64(st, index, value.AsInt64());
      break;
    case Variant::Kind::Bool:
      rc = sqlite3_bind_int(st, index, value.AsBoolean() ? -1 : 0);  // Jet's True
      break;
    case Variant::Kind::Float:
      rc = sqlite3_bind_double(st, index, value.AsFloat());
      break;
    case Variant::Kind::DateTime:
      rc = sqlite3_bind_double(st, index, value.AsDateTime().Value());
      break;
    case Variant::Kind::Text: {
      std::string text = value.AsString();
      rc = sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case Variant::Kind::Blob: {
      const Bytes bytes = value.AsBytes();
      // A zero-length blob is still a blob, not NULL.
      rc = bytes.empty() ? sqlite3_bind_zeroblob(st, index, 0)
                         : sqlite3_bind_blob64(st, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc != SQLITE_OK)
    throw SqliteError(db_, ErrorCategory::Statement, "Cannot bind parameter " + std::to_string(index));
}

std::vector<ColumnInfo> SqliteStatement::Columns() { return Described(); }

const std::vector<ColumnInfo>& SqliteStatement::Described() {
  SqliteStatementCache::Description* d = lease_.description;
  if (d == nullptr) return uncached_columns_ = DescribeColumns();
  const int reprepares = sqlite3_stmt_status(lease_.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (d->reprepares != reprepares) {
    d->columns = DescribeColumns();
    d->reprepares = reprepares;
  }
  return d->columns;
}

std::vector<ColumnInfo> SqliteStatement::DescribeColumns() {
  sqlite3_stmt* st = lease_.stmt;
  const int n = sqlite3_column_count(st);
  std::vector<ColumnInfo> columns;
  columns.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ColumnInfo column{OrEmpty(sqlite3_column_name(st, i)), OrEmpty(sqlite3_column_decltype(st, i)),
                      OrEmpty(sqlite3_column_table_name(st, i)), OrEmpty(sqlite3_column_origin_name(st, i)),
                      OrEmpty(sqlite3_column_database_name(st, i)), std::string()};
    // A Jet COUNTER is stored as SQLite's auto-increment key, declared
    // INTEGER: it reads back as the counter it was declared.
    if (rtl::SameText(column.declaredType, "integer") && !column.baseTable.empty()) {
      int autoinc = 0;
      if (sqlite3_table_column_metadata(db_, sqlite3_column_database_name(st, i), column.baseTable.c_str(),
                                        column.baseColumn.c_str(), nullptr, nullptr, nullptr, nullptr,
                                        &autoinc) == SQLITE_OK &&
          autoinc)
        column.declaredType = "COUNTER";
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(lease_.stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message must be read before the reset clears it.
  std::string message;
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    message = "The database stayed locked by another connection beyond the busy timeout";
  DbError error = SqliteError(db_, ErrorCategory::Statement, std::move(message));
  sqlite3_reset(lease_.stmt);
  throw error;
}

void SqliteStatement::FetchAll(ResultSet& out) {
  sqlite3_stmt* st = lease_.stmt;
  out.ClearRows();
  // Columns are read after the first step: a schema change since the statement
  // was cached re-prepares it there, and "select *" may then have more columns.
  bool more = Step();
  out.columns = Described();
  const int n = static_cast<int>(out.columns.size());
  // Each value is looked up once and read in its own storage class: the
  // column_* calls would look it up again for every read. The connection is
  // used by one thread at a time, so the unprotected value may be read.
  for (; more; more = Step()) {
    for (int i = 0; i < n; ++i) {
      sqlite3_value* v = sqlite3_column_value(st, i);
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
          out.AppendInt(sqlite3_value_int64(v));
          break;
        case SQLITE_FLOAT:
          out.AppendFloat(sqlite3_value_double(v));
          break;
        case SQLITE_TEXT: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
          out.AppendText(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v))));
          break;
        }
        case SQLITE_BLOB: {
          const void* data = sqlite3_value_blob(v);
          out.AppendBlob(data, data ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0);
          break;
        }
        default:
          out.AppendNull();
          break;
      }
    }
    out.EndRow();
  }
  sqlite3_reset(st);  // ends the read at once, so the snapshot does not hold up writers
}

int SqliteStatement::Execute() {
  const sqlite3_int64 before = sqlite3_total_changes64(db_);
  while (Step()) {
  }
  sqlite3_reset(lease_.stmt);
  // sqlite3_changes keeps the count of the last writing statement, so a
  // statement that wrote nothing (a SELECT, DDL) reports 0 here.
  if (sqlite3_total_changes64(db_) == before) return 0;
  return static_cast<int>(sqlite3_changes64(db_));
}

}  // namespace vesk::db
