// Editing a cursor: Edit/Insert/Append/Post/Cancel/Delete on the single base
// table of its columns, optimistic with every original non-blob column in the
// WHERE, as ADO's client cursor does with "Update Criteria" = all columns.

#include <algorithm>

#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/cursor/query_edit_target.h"
#include "db/cursor/table_instances.h"
#include "rtl/ansi_string.h"

using vesk::db::DbError;
using vesk::db::DriverFeature;
using vesk::db::ErrorCategory;

// The statements here are the engine's: names quoted by the driver, LIMIT.
constexpr vesk::db::SqlForm kEngineSql = vesk::db::SqlForm::Native;

namespace {

// The WHERE of the original row: "c" = ? for values, "c" IS NULL for nulls.
struct RowCondition {
  std::string sql;
  std::vector<Variant> params;
};

}  // namespace

void TADOQuery::CheckEditable(const char* operation) {
  CheckActive(operation);
  if (lock_type_ == TLockType::ltReadOnly)
    throw DbError(ErrorCategory::Cursor, std::string("Cannot ") + operation + " a read-only cursor");
  if (target_) return;
  if (!connection_) throw DbError(ErrorCategory::Connection, "The cursor has no connection");
  vesk::db::Driver& driver = connection_->driver();

  // A table is told apart by its name and where it lives: main.acc is not
  // aux.acc, nor a temporary acc that shadows it.
  auto sameTable = [](const vesk::db::ColumnInfo& a, const vesk::db::ColumnInfo& b) {
    return vesk::rtl::SameText(a.baseTable, b.baseTable) && vesk::rtl::SameText(a.baseSchema, b.baseSchema) &&
           vesk::rtl::SameText(a.baseCatalog, b.baseCatalog);
  };
  auto qualified = [](const vesk::db::ColumnInfo& c) {
    std::string name;
    for (const std::string* part : {&c.baseCatalog, &c.baseSchema})
      if (!part->empty()) name += *part + ".";
    return name + c.baseTable;
  };
  std::vector<const vesk::db::ColumnInfo*> tables;
  for (const vesk::db::ColumnInfo& c : result_.columns) {
    if (c.baseTable.empty()) continue;
    if (std::none_of(tables.begin(), tables.end(), [&](const vesk::db::ColumnInfo* t) { return sameTable(*t, c); }))
      tables.push_back(&c);
  }
  if (tables.empty())
    throw DbError(ErrorCategory::Cursor,
                  std::string("Cannot ") + operation + " this cursor: none of its columns comes from a table");
  if (tables.size() > 1)
    throw DbError(ErrorCategory::Cursor, std::string("Cannot ") + operation +
                                             " this cursor: its columns come from more than one table (" +
                                             qualified(*tables[0]) + ", " + qualified(*tables[1]) + ")");
  const vesk::db::ColumnInfo& base = *tables[0];
  auto target = std::make_unique<EditTarget>();
  target->tableName = base.baseTable;
  // Qualified with where the table lives, so that an attached database's or
  // a shadowed table is the one written.
  for (const std::string* part : {&base.baseCatalog, &base.baseSchema})
    if (!part->empty()) target->table += driver.QuoteIdentifier(*part) + ".";
  target->table += driver.QuoteIdentifier(base.baseTable);
  // Without a row id (SQL Server, Oracle) rows are located by their values.
  if (driver.Supports(DriverFeature::RowId) && driver.Supports(DriverFeature::LastInsertId))
    target->rowId = driver.RowIdColumn();

  std::vector<bool> fromTable;
  for (const vesk::db::ColumnInfo& c : result_.columns) fromTable.push_back(!c.baseTable.empty());
  const vesk::db::TableInstances instances = vesk::db::ResolveTableInstances(StatementText(), base.baseTable, fromTable);
  if (std::find(fromTable.begin(), fromTable.end(), true) != fromTable.end() &&
      std::equal(fromTable.begin(), fromTable.end(), instances.foreign.begin()))
    throw DbError(ErrorCategory::Cursor, std::string("Cannot ") + operation + " this cursor: it reads table '" +
                                             base.baseTable +
                                             "' more than once and its columns do not say from which alias");
  target->instance = instances.target;
  target->instanceLabel = instances.label;
  for (std::size_t i = 0; i < result_.columns.size(); ++i) {
    const vesk::db::ColumnInfo& c = result_.columns[i];
    const bool edited = !c.baseTable.empty() && !instances.foreign[i];
    target->column.push_back(edited ? driver.QuoteIdentifier(c.baseColumn) : std::string());
    target->compared.push_back(edited && !vesk::db::IsBlobType(field_defs_[static_cast<int>(i)].DataType()));
    target->otherInstance.push_back(instances.foreign[i]);
    if (instances.foreign[i]) fields_[i].read_only_ = true;
  }
  target_ = std::move(target);
}

bool TADOQuery::Modified() const {
  return (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) &&
         std::find(modified_.begin(), modified_.end(), true) != modified_.end();
}

void TADOQuery::Edit() {
  CheckActive("edit");
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  CheckEditable("edit");
  if (RowCount() == 0) {
    Insert();
    return;
  }
  edit_row_ = RowValues(current_);
  modified_.assign(edit_row_.size(), false);
  state_ = TDataSetState::dsEdit;
}

void TADOQuery::Insert() {
  CheckActive("insert into");
  CheckBrowseMode();
  CheckEditable("insert into");
  edit_row_.assign(result_.columns.size(), Variant());
  modified_.assign(edit_row_.size(), false);
  insert_at_ = RowCount() == 0 ? 0 : current_;
  state_ = TDataSetState::dsInsert;
}

void TADOQuery::Append() {
  Insert();
  insert_at_ = RowCount();
}

void TADOQuery::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  edit_row_.clear();
  modified_.clear();
  state_ = TDataSetState::dsBrowse;
}

void TADOQuery::SetStoredValue(int index, Variant value) {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    throw DbError(ErrorCategory::Cursor, "The cursor is not in edit or insert mode (call Edit, Insert or Append first)");
  const TField& field = Fields(index);
  if (const std::size_t i = static_cast<std::size_t>(index); target_ && target_->otherInstance[i]) {
    const std::string& label = target_->instanceLabel[i];
    throw DbError(ErrorCategory::Cursor,
                  "Field '" + field.FieldName() + "' cannot be modified: it comes from " +
                      (label.empty() ? std::string("an instance of table '") + target_->tableName + "' that the statement does not name"
                                     : "'" + label + "', another instance of table '" + target_->tableName + "'") +
                      "; edits of this cursor go to '" + target_->instance + "'");
  }
  if (field.ReadOnly())
    throw DbError(ErrorCategory::Cursor,
                  "Field '" + field.FieldName() + "' cannot be modified: it is not a column of the table");
  edit_row_[static_cast<std::size_t>(index)] = std::move(value);
  modified_[static_cast<std::size_t>(index)] = true;
}

namespace {

// The WHERE that matches `row` on the columns marked in `compared`.
RowCondition ValuesCondition(const std::vector<std::string>& columns, const std::vector<bool>& compared,
                             const std::vector<Variant>& row) {
  RowCondition c;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!compared[i]) continue;
    if (!c.sql.empty()) c.sql += " AND ";
    if (row[i].IsNull()) {
      c.sql += columns[i] + " IS NULL";
    } else {
      c.sql += columns[i] + " = ?";
      c.params.push_back(row[i]);
    }
  }
  if (c.sql.empty()) c.sql = "1=1";
  return c;
}

// A row's values as they are bound: date-times are kept as OLE date numbers
// and go out as date-times, so a server's date column takes them as dates.
std::vector<Variant> AsBound(TADOQuery& q, std::vector<Variant> row) {
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i].kind() == Variant::Kind::Float && vesk::db::IsDateTimeType(q.Fields(static_cast<int>(i)).DataType()))
      row[i] = Variant(TDateTime(row[i].AsFloat()));
  return row;
}

void BindAll(vesk::db::Statement& stmt, const std::vector<Variant>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) stmt.Bind(static_cast<int>(i) + 1, params[i]);
}

// The row id of the original row; DbError(Conflict) when no row or more than
// one row of the table holds the original values.
std::int64_t LocateOriginalRow(vesk::db::Driver& driver, const std::string& table,
                                      const std::string& tableName, const std::string& rowId,
                                      const RowCondition& where, const char* purpose) {
  auto stmt = driver.Prepare("SELECT " + rowId + " FROM " + table + " WHERE " + where.sql + " LIMIT 2", kEngineSql);
  BindAll(*stmt, where.params);
  vesk::db::ResultSet rs;
  stmt->FetchAll(rs);
  if (rs.RowCount() == 0)
    throw DbError(ErrorCategory::Conflict,
                  std::string("Row cannot be located for ") + purpose + " in table '" + tableName +
                      "': it was changed or deleted by another user since it was read");
  if (rs.RowCount() > 1)
    throw DbError(ErrorCategory::Conflict,
                  std::string("Row cannot be located for ") + purpose + " in table '" + tableName +
                      "': several rows hold the same values; nothing was written");
  return rs.Value(0, 0).AsInt64();
}

std::int64_t CountRows(vesk::db::Driver& driver, const std::string& table, const RowCondition& where) {
  auto stmt = driver.Prepare("SELECT COUNT(*) FROM " + table + " WHERE " + where.sql, kEngineSql);
  BindAll(*stmt, where.params);
  vesk::db::ResultSet rs;
  stmt->FetchAll(rs);
  return rs.RowCount() == 1 ? rs.Value(0, 0).AsInt64() : 0;
}

// Runs `sql`, an UPDATE or DELETE whose WHERE is `where` (the original values),
// for engines without a row id: counts the rows holding the original values
// first and writes only when there is exactly one. The count and the write
// share a transaction of their own when the caller has none, so a row that
// gained a twin in between is rolled back rather than written twice.
void WriteOriginalRow(TADOConnection& connection, const std::string& table, const std::string& tableName,
                      const RowCondition& where, const std::string& sql, const std::vector<Variant>& params,
                      const char* purpose) {
  vesk::db::Driver& driver = connection.driver();
  const bool own = !connection.InTransaction() && connection.Supports(DriverFeature::Transactions);
  if (own) connection.BeginTrans();
  try {
    const std::int64_t count = CountRows(driver, table, where);
    if (count > 1)
      throw DbError(ErrorCategory::Conflict,
                    std::string("Row cannot be located for ") + purpose + " in table '" + tableName +
                        "': several rows hold the same values; nothing was written");
    const int affected = count == 1 ? driver.Execute(sql, params, kEngineSql) : 0;
    if (affected == 0)
      throw DbError(ErrorCategory::Conflict,
                    std::string("Row cannot be located for ") + purpose + " in table '" + tableName +
                        "': it was changed or deleted by another user since it was read");
    if (affected > 1)
      throw DbError(ErrorCategory::Conflict,
                    std::string("Row cannot be located for ") + purpose + " in table '" + tableName + "': " +
                        std::to_string(affected) + " rows hold the same values" +
                        (own ? "; nothing was written" : " and were written; roll the transaction back"));
    if (own) connection.CommitTrans();
  } catch (...) {
    if (own && connection.InTransaction()) {
      try {
        connection.RollbackTrans();
      } catch (const DbError&) {
        // The failure that led here is what the caller needs to hear.
      }
    }
    throw;
  }
}

// The `select` columns of the one row of `table` that `where` matches; empty
// when it matches none or several.
std::vector<Variant> SelectRow(vesk::db::Driver& driver, const std::string& table, const std::string& select,
                               const RowCondition& where) {
  auto stmt = driver.Prepare("SELECT " + select + " FROM " + table + " WHERE " + where.sql, kEngineSql);
  BindAll(*stmt, where.params);
  vesk::db::ResultSet rs;
  stmt->FetchAll(rs);
  return rs.RowCount() == 1 ? rs.Row(0) : std::vector<Variant>{};
}

// The row holding the values just written (`where`) when exactly one does;
// counted first, so a write that matches a whole table is not fetched whole.
std::vector<Variant> ReadRowByValues(vesk::db::Driver& driver, const std::string& table, const std::string& select,
                                     const RowCondition& where) {
  return CountRows(driver, table, where) == 1 ? SelectRow(driver, table, select, where) : std::vector<Variant>{};
}

}  // namespace

void TADOQuery::Post() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    throw DbError(ErrorCategory::Cursor, "The cursor is not in edit or insert mode");
  if (!connection_) throw DbError(ErrorCategory::Connection, "The cursor has no connection");
  vesk::db::Driver& driver = connection_->driver();
  const EditTarget& t = *target_;
  const std::size_t n = result_.columns.size();
  const bool byRowId = !t.rowId.empty();

  std::int64_t rowId = 0;
  // The columns whose written values find the row again without a row id:
  // every compared one after an update, the ones set after an insert (the
  // others took the table's defaults).
  std::vector<bool> written = t.compared;
  const std::vector<Variant> edited = AsBound(*this, edit_row_);
  if (state_ == TDataSetState::dsEdit) {
    if (!Modified()) {
      Cancel();
      return;
    }
    const RowCondition where = ValuesCondition(t.column, t.compared, AsBound(*this, RowValues(current_)));
    if (byRowId) rowId = LocateOriginalRow(driver, t.table, t.tableName, t.rowId, where, "updating");
    std::string sql = "UPDATE " + t.table + " SET ";
    std::vector<Variant> params;
    for (std::size_t i = 0; i < n; ++i) {
      if (!modified_[i]) continue;
      if (!params.empty()) sql += ", ";
      sql += t.column[i] + " = ?";
      params.push_back(edited[i]);
    }
    if (byRowId) {
      // The original values again, so a change since the lookup is caught too.
      sql += " WHERE " + t.rowId + " = ? AND " + where.sql;
      params.emplace_back(rowId);
      params.insert(params.end(), where.params.begin(), where.params.end());
      if (driver.Execute(sql, params, kEngineSql) != 1)
        throw DbError(ErrorCategory::Conflict, "Row cannot be located for updating in table '" + t.tableName +
                                                   "': it was changed or deleted by another user since it was read");
    } else {
      sql += " WHERE " + where.sql;
      params.insert(params.end(), where.params.begin(), where.params.end());
      WriteOriginalRow(*connection_, t.table, t.tableName, where, sql, params, "updating");
    }
  } else {
    std::string columns, marks;
    std::vector<Variant> params;
    for (std::size_t i = 0; i < n; ++i) {
      written[i] = written[i] && modified_[i];
      if (!modified_[i]) continue;
      if (!params.empty()) {
        columns += ", ";
        marks += ", ";
      }
      columns += t.column[i];
      marks += "?";
      params.push_back(edited[i]);
    }
    const std::string sql = params.empty() ? "INSERT INTO " + t.table + " DEFAULT VALUES"
                                           : "INSERT INTO " + t.table + " (" + columns + ") VALUES (" + marks + ")";
    driver.Execute(sql, params, kEngineSql);
    if (byRowId) rowId = driver.LastInsertId();
  }

  // Resync: the row as the table now holds it (defaults, triggers, the
  // engine's own conversions). Without a row id a row that cannot be told
  // apart by its values keeps the values as posted.
  std::vector<Variant> row = edit_row_;
  std::string select;
  for (std::size_t i = 0; i < n; ++i)
    if (!t.column[i].empty()) select += (select.empty() ? "" : ", ") + t.column[i];
  std::vector<Variant> fresh;
  if (byRowId) {
    fresh = SelectRow(driver, t.table, select, RowCondition{t.rowId + " = ?", {Variant(rowId)}});
  } else {
    fresh = ReadRowByValues(driver, t.table, select, ValuesCondition(t.column, written, edited));
  }
  if (!fresh.empty()) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!t.column[i].empty()) row[i] = std::move(fresh[k++]);
  }

  if (state_ == TDataSetState::dsEdit) {
    result_.SetRow(static_cast<std::size_t>(current_), row);
  } else {
    result_.InsertRow(static_cast<std::size_t>(insert_at_), row);
    current_ = insert_at_;
  }
  edit_row_.clear();
  modified_.clear();
  state_ = TDataSetState::dsBrowse;
  bof_ = eof_ = false;
}

void TADOQuery::Delete() {
  CheckActive("delete from");
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  CheckEditable("delete from");
  if (RowCount() == 0) throw DbError(ErrorCategory::Cursor, "Cannot delete from an empty cursor");
  vesk::db::Driver& driver = connection_->driver();
  const EditTarget& t = *target_;

  const RowCondition where = ValuesCondition(t.column, t.compared, AsBound(*this, RowValues(current_)));
  if (t.rowId.empty()) {
    WriteOriginalRow(*connection_, t.table, t.tableName, where, "DELETE FROM " + t.table + " WHERE " + where.sql,
                     where.params, "deleting");
  } else {
    const std::int64_t rowId = LocateOriginalRow(driver, t.table, t.tableName, t.rowId, where, "deleting");
    std::vector<Variant> params{Variant(rowId)};
    params.insert(params.end(), where.params.begin(), where.params.end());
    if (driver.Execute("DELETE FROM " + t.table + " WHERE " + t.rowId + " = ? AND " + where.sql, params, kEngineSql) != 1)
      throw DbError(ErrorCategory::Conflict, "Row cannot be located for deleting in table '" + t.tableName +
                                                 "': it was changed or deleted by another user since it was read");
  }

  result_.EraseRow(static_cast<std::size_t>(current_));
  const int count = RowCount();
  SetPosition(std::min(current_, count - 1));
}
