// Copying one row of a table onto another row of it: by an integer key, or by
// several key columns given as lists.

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "db/write_transaction.h"
#include "rtl/ansi_string.h"
#include "store/api_access.h"
#include "store/column_groups.h"

namespace {

using vesk::api::ScopedCursor;
using vesk::store::ConnectionOf;
using vesk::store::OpenedCursor;

// A key value: a text that reads as an integer as that integer, any other text
// as the text.
Variant KeyValue(const std::string& value) {
  const auto number = vesk::rtl::TryStrToInt64(value);
  if (number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
    return static_cast<int>(*number);
  return value;
}

// A bound cursor, or a failure with the last message.
TADOQuery* OpenedBound(vesk_api& api, const std::string& sql, const std::vector<Variant>& values,
                       vesk::db::CursorUse use) {
  int err = vesk::api::kOk;
  TADOQuery* q = vesk::db::OpenBound(api, err, sql, values, use);
  if (err != vesk::api::kOk) throw std::runtime_error(api.LastMessage());
  return q;
}

}  // namespace

void vesk_api_002::dbCopyRowInTable(int& err, AnsiString table, AnsiString keyColumn, int sourceId, int targetId) {
  Operation(err, [&] {
    vesk::db::CheckIdentifier(table);
    vesk::db::CheckIdentifier(keyColumn);
    const std::string key = vesk::db::DialectFor(db_dialect_).QuoteIdentifier(keyColumn);
    ScopedCursor source(
        *this, OpenedCursor(*this, "select * from " + table + " where " + key + "=" + std::to_string(sourceId), 1));
    if (source->RecordCount() == 0)
      throw std::runtime_error("dbCopyRowInTable: в таблице " + table + " нет строки " + keyColumn + "=" +
                               std::to_string(sourceId));
    std::vector<std::string> columns;
    for (int i = 0; i < source->FieldCount(); ++i) columns.push_back(source->Fields(i).FieldName());

    // The row and its groups change together or not at all.
    vesk::db::WriteTransaction transaction(ConnectionOf(*this));
    const std::string target = " where " + key + "=" + std::to_string(targetId);
    int stepErr = vesk::api::kOk;
    if (dbGetIntFromQuery(stepErr, "select count(*) from " + table + target, 0) <= 0) {
      dbExecuteQuery(stepErr, "insert into " + table + " (" + key + ")values(" + std::to_string(targetId) + ")");
      if (stepErr != vesk::api::kOk) throw std::runtime_error(last_message_);
    }
    for (const std::string& group : vesk::store::ColumnGroups(columns, keyColumn)) {
      ScopedCursor row(*this, OpenedCursor(*this, "select " + group + " from " + table + target, 0));
      row->Edit();
      for (int i = 0; i < row->FieldCount(); ++i) {
        TField& field = row->Fields(i);
        if (field.FieldName() != keyColumn) field.SetValue(source->FieldByName(field.FieldName()).Value());
      }
      row->Post();
    }
    transaction.Commit();
  });
}

void vesk_api_011::dbCopyRowInTableByForeignKeys(int& err, AnsiString table, TStringList* keyColumns,
                                                 TStringList* sourceValues, TStringList* targetValues) {
  Operation(err, [&] {
    if (keyColumns == nullptr || sourceValues == nullptr || targetValues == nullptr || keyColumns->Count() == 0)
      throw std::invalid_argument("dbCopyRowInTableByForeignKeys: не заданы ключевые поля");
    if (sourceValues->Count() != keyColumns->Count() || targetValues->Count() != keyColumns->Count())
      throw std::invalid_argument(
          "dbCopyRowInTableByForeignKeys: списки "
          "ключей и значений разной длины");
    vesk::db::CheckIdentifier(table);
    std::string where = "1=1", columns, markers, sourceRow;
    std::vector<Variant> sourceKeys, targetKeys;
    for (int i = 0; i < keyColumns->Count(); ++i) {
      const std::string& key = vesk::db::CheckIdentifier((*keyColumns)[i]);
      where += " and " + key + "=?";
      sourceRow += (sourceRow.empty() ? "" : ", ") + key + "=" + (*sourceValues)[i];
      sourceKeys.push_back(KeyValue((*sourceValues)[i]));
      targetKeys.push_back(KeyValue((*targetValues)[i]));
      columns += (columns.empty() ? "" : ",") + vesk::db::DialectFor(db_dialect_).QuoteIdentifier(key);
      markers += (markers.empty() ? "?" : ",?");
    }
    const std::string select = "select * from " + table + " where " + where;
    ScopedCursor source(*this, OpenedBound(*this, select, sourceKeys, vesk::db::CursorUse::ReadOnly));
    if (source->RecordCount() == 0)
      throw std::runtime_error("dbCopyRowInTableByForeignKeys: в таблице " + table + " нет строки " + sourceRow);

    vesk::db::WriteTransaction transaction(ConnectionOf(*this));
    int stepErr = vesk::api::kOk;
    if (vesk::db::ReadBound<int>(*this, stepErr, "select count(*) from " + table + " where " + where, targetKeys) <=
        0) {
      vesk::db::ExecuteBound(*this, stepErr, "insert into " + table + " (" + columns + ") values(" + markers + ")",
                             targetKeys);
      if (stepErr != vesk::api::kOk) throw std::runtime_error(last_message_);
    }
    ScopedCursor target(*this, OpenedBound(*this, select, targetKeys, vesk::db::CursorUse::Editable));
    target->Edit();
    for (int k = 0; k < source->FieldCount(); ++k)
      if (keyColumns->IndexOf(source->Fields(k).FieldName()) < 0) target->Fields(k).SetValue(source->Fields(k).Value());
    target->Post();
    transaction.Commit();
  });
}
