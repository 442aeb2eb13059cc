#include "store/database_migration.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/field_type.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "db/write_transaction.h"
#include "rtl/ansi_string.h"
#include "store/api_access.h"
#include "ui/progress_window.h"
#include "ui/ui_services.h"

namespace vesk::store {
namespace {

// Rows written per transaction.
constexpr int kBatchRows = 1000;

TADOConnection& Connection(vesk_api& api) {
  int err = 0;
  TADOConnection* c = api.dbGetConnection(err);
  if (c == nullptr || !c->Connected()) throw std::runtime_error("no open connection");
  return *c;
}

std::vector<std::string> UserTables(vesk_api& api) {
  TStringList names;
  Connection(api).GetTableNames(names);
  std::vector<std::string> out;
  for (int i = 0; i < names.Count(); ++i)
    if (!rtl::SameText(std::string_view(names[i]).substr(0, 7), "sqlite_")) out.push_back(names[i]);
  return out;
}

bool HasTable(vesk_api& api, const std::string& table) {
  for (const std::string& t : UserTables(api))
    if (rtl::SameText(t, table)) return true;
  return false;
}

std::int64_t Count(vesk_api& api, const std::string& table) {
  int err = 0;
  const long n = api.dbGetIntFromQuery(err, "select count(*) from [" + table + "]", 0);
  if (err != 0) throw std::runtime_error(api.LastMessage());
  return n;
}

api::ScopedCursor ReadAll(vesk_api& api, const std::string& table) {
  int err = 0;
  TADOQuery* q = api.dbGetCursor(err, "select * from [" + table + "]", 1, 1);
  if (err != 0 || q == nullptr) throw std::runtime_error(api.LastMessage());
  return api::ScopedCursor(api, q);
}

void Run(vesk_api& api, const std::string& sql) {
  int err = 0;
  api.dbExecuteQuery(err, sql);
  if (err != 0) throw std::runtime_error(api.LastMessage());
}

bool IsBoolean(TFieldType t) { return t == TFieldType::ftBoolean; }

// The value to write: booleans as 1/0 (the library's own form on servers).
Variant Written(const TField& f) {
  if (f.IsNull()) return {};
  if (IsBoolean(f.DataType())) return Variant(f.AsBoolean() ? 1 : 0);
  return f.Value();
}

// A value's text for the checksum, read the way the source column's type
// `type` reads it, so that both sides agree whatever type the target chose.
std::string Canonical(const TField& f, TFieldType type) {
  if (f.IsNull()) return "\x01null";
  char buf[40];
  if (IsBoolean(type)) return f.AsBoolean() ? "1" : "0";
  if (db::IsIntegerType(type)) return std::to_string(f.AsLargeInt());
  if (db::IsFloatType(type)) {
    std::snprintf(buf, sizeof buf, "%.15g", f.AsFloat());
    return buf;
  }
  if (db::IsDateTimeType(type)) return std::to_string(std::llround(f.AsDateTime().Value() * 86400000.0));
  return f.AsString();
}

// FNV-1a of the text.
std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Sums {
  std::int64_t rows = 0;
  std::vector<std::uint64_t> columns;  // by the source's column order
};

Sums Checksums(vesk_api& api, const std::string& table, const std::vector<std::string>& names,
               const std::vector<TFieldType>& types) {
  api::ScopedCursor q = ReadAll(api, table);
  Sums s;
  s.columns.assign(names.size(), 0);
  std::vector<TField*> fields;
  for (const std::string& n : names) fields.push_back(&q->FieldByName(n));
  for (q->First(); !q->Eof(); q->Next()) {
    ++s.rows;
    for (std::size_t i = 0; i < fields.size(); ++i) s.columns[i] += Hash(Canonical(*fields[i], types[i]));
  }
  return s;
}

// Copies the rows of `table`, in batches of one transaction each.
void CopyRows(vesk_api& source, vesk_api& target, const std::string& table) {
  api::ScopedCursor from = ReadAll(source, table);
  std::string columns, marks;
  for (int k = 0; k < from->FieldCount(); ++k) {
    columns += (k ? ",[" : "[") + from->Fields(k).FieldName() + "]";
    marks += k ? ",?" : "?";
  }
  const std::string insert = "insert into [" + table + "] (" + columns + ") values (" + marks + ")";
  TProgress_Form progress;
  progress.Label1().SetCaption("Переносим таблицу " + table);
  progress.ProgressBar1().SetMin(0);
  progress.ProgressBar1().SetMax(std::max(from->RecordCount() - 1, 0));
  progress.Show();
  TADOConnection& connection = Connection(target);
  std::vector<Variant> values(static_cast<std::size_t>(from->FieldCount()));
  int row = 0;
  for (from->First(); !from->Eof();) {
    db::WriteTransaction batch(connection);
    for (int n = 0; n < kBatchRows && !from->Eof(); ++n, ++row, from->Next()) {
      for (int k = 0; k < from->FieldCount(); ++k) values[static_cast<std::size_t>(k)] = Written(from->Fields(k));
      connection.Execute(target.dbReplaseSpravochnikTablesInString(insert), values);
    }
    batch.Commit();
    progress.ProgressBar1().SetPosition(row - 1);
    ui::ProcessMessages();
  }
  progress.Close();
}

// Counter columns of the target go on after the highest copied value.
void ContinueCounters(vesk_api& source, vesk_api& target, const std::string& table) {
  if (target.DbDialect() != db::kDialectPostgres) return;
  api::ScopedCursor q = ReadAll(source, table);
  for (int k = 0; k < q->FieldCount(); ++k) {
    if (q->Fields(k).DataType() != TFieldType::ftAutoInc) continue;
    const std::string t = rtl::LowerCase(table), c = rtl::LowerCase(q->Fields(k).FieldName());
    // Sequences are PostgreSQL's own: the statement is in its SQL.
    Connection(target).Execute("select setval(pg_get_serial_sequence(" + db::QuoteText("\"" + t + "\"") + "," +
                                   db::QuoteText(c) + "),coalesce(max(\"" + c + "\"),0)+1,false) from \"" + t + "\"",
                               {}, db::SqlForm::Native);
  }
}

}  // namespace

TableCheck CompareTable(vesk_api& source, vesk_api& target, const std::string& table) {
  std::vector<std::string> names;
  std::vector<TFieldType> types;
  {
    api::ScopedCursor q = ReadAll(source, table);
    for (int k = 0; k < q->FieldCount(); ++k) {
      names.push_back(q->Fields(k).FieldName());
      types.push_back(q->Fields(k).DataType());
    }
  }
  const Sums a = Checksums(source, table, names, types);
  const Sums b = Checksums(target, table, names, types);
  TableCheck check{table, a.rows, b.rows, {}};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (a.columns[i] != b.columns[i]) check.differingColumns.push_back(names[i]);
  return check;
}

std::vector<TableCheck> MigrateDatabase(vesk_api& source, vesk_api& target, bool replace) {
  const std::vector<std::string> tables = UserTables(source);
  if (!replace) {
    std::string filled;
    for (const std::string& t : tables)
      if (HasTable(target, t) && Count(target, t) > 0) filled += (filled.empty() ? "" : ", ") + t;
    if (!filled.empty())
      throw std::runtime_error("the target's tables " + filled + " hold rows (--replace drops them)");
  }
  std::vector<TableCheck> checks;
  for (const std::string& table : tables) {
    if (HasTable(target, table)) Run(target, "drop table [" + table + "]");
    TStringList script;
    int err = 0;
    source.Internal_Generate_Create_Table_Script(err, table, &script);
    if (err != 0) throw std::runtime_error(source.LastMessage());
    for (int i = 0; i < script.Count(); ++i) Run(target, script[i]);
    CopyRows(source, target, table);
    ContinueCounters(source, target, table);
    checks.push_back(CompareTable(source, target, table));
  }
  return checks;
}

}  // namespace vesk::store
