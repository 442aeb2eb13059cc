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

// A key value in a statement: a text that reads as an integer as that integer,
// any other text as a quoted literal.
std::string KeyLiteral(const std::string& value) {
  const auto number = vesk::rtl::TryStrToInt64(value);
  if (number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
    return std::to_string(*number);
  return vesk::db::QuoteText(value);
}

}  // namespace

void vesk_api_002::dbCopyRowInTable(int& err, AnsiString table, AnsiString keyColumn, int sourceId, int targetId) {
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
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
    int stepErr = 0;
    if (dbGetIntFromQuery(stepErr, "select count(*) from " + table + target, 0) <= 0) {
      dbExecuteQuery(stepErr, "insert into " + table + " (" + key + ")values(" + std::to_string(targetId) + ")");
      if (stepErr != 0) throw std::runtime_error(last_message_);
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
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
    if (keyColumns == nullptr || sourceValues == nullptr || targetValues == nullptr || keyColumns->Count() == 0)
      throw std::invalid_argument("dbCopyRowInTableByForeignKeys: не заданы ключевые поля");
    if (sourceValues->Count() != keyColumns->Count() || targetValues->Count() != keyColumns->Count())
      throw std::invalid_argument(
          "dbCopyRowInTableByForeignKeys: списки "
          "ключей и значений разной длины");
    vesk::db::CheckIdentifier(table);
    std::string sourceWhere = "1=1", targetWhere = "1=1", columns, values;
    for (int i = 0; i < keyColumns->Count(); ++i) {
      const std::string& key = vesk::db::CheckIdentifier((*keyColumns)[i]);
      sourceWhere += " and " + key + "=" + KeyLiteral((*sourceValues)[i]);
      const std::string target = KeyLiteral((*targetValues)[i]);
      targetWhere += " and " + key + "=" + target;
      columns += (columns.empty() ? "" : ",") + vesk::db::DialectFor(db_dialect_).QuoteIdentifier(key);
      values += (values.empty() ? "" : ",") + target;
    }
    ScopedCursor source(*this, OpenedCursor(*this, "select * from " + table + " where " + sourceWhere, 1));
    if (source->RecordCount() == 0)
      throw std::runtime_error("dbCopyRowInTableByForeignKeys: в таблице " + table + " нет строки " + sourceWhere);

    vesk::db::WriteTransaction transaction(ConnectionOf(*this));
    int stepErr = 0;
    if (dbGetIntFromQuery(stepErr, "select count(*) from " + table + " where " + targetWhere, 0) <= 0) {
      dbExecuteQuery(stepErr, "insert into " + table + " (" + columns + ") values(" + values + ")");
      if (stepErr != 0) throw std::runtime_error(last_message_);
    }
    ScopedCursor target(*this, OpenedCursor(*this, "select * from " + table + " where " + targetWhere, 0));
    target->Edit();
    for (int k = 0; k < source->FieldCount(); ++k)
      if (keyColumns->IndexOf(source->Fields(k).FieldName()) < 0) target->Fields(k).SetValue(source->Fields(k).Value());
    target->Post();
    transaction.Commit();
  });
}
