// Cursors and statements of the API object: every statement passes through
// dbReplaseSpravochnikTablesInString on its way to the connection.

#include <memory>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "rtl/ansi_string.h"

using vesk::db::NamingStatement;
using vesk::api::kFailed;
using vesk::api::kNoRow;
using vesk::api::kOk;
using vesk::api::kSeveralRows;

TADOQuery* vesk_api::dbGetCursor(int& err, AnsiString statement, int readOnly, int open) {
  AnsiString sql;
  return Operation(err, static_cast<TADOQuery*>(nullptr), [&] {
    return NamingStatement(sql, [&] {
      sql = dbReplaseSpravochnikTablesInString(std::move(statement));
      auto query = std::make_unique<TADOQuery>(connection_.get());
      query->SetLockType(readOnly != 0 ? TLockType::ltReadOnly : TLockType::ltOptimistic);
      query->SetCursorType(readOnly != 0 ? TCursorType::ctStatic : TCursorType::ctDynamic);
      query->SetCursorLocation(TCursorLocation::clUseClient);
      query->SetParamCheck(false);  // a colon in the text is never a parameter marker
      query->SetSQLText(sql);
      if (open != 0) {
        query->Open();
        if (readOnly == 0) {
          query->SetProperty("Update Criteria", 1);  // all columns
          query->SetProperty("Update Resync", 15);   // all
        }
      }
      cursors_.push_back(query.get());
      return query.release();  // owned through the cursor list until dbCloseCursor
    });
  });
}

// Not the shape of the other operations: its failure goes to ReportByClass,
// not the virtual call, because the base destructor closes the cursors left
// open, and there the call would no longer reach the logging override.
void vesk_api::dbCloseCursor(int& err, TADOQuery* cursor) {
  err = kOk;
  if (cursor == nullptr) return;
  try {
    if (cursor->Active()) cursor->First();  // posts a pending edit
    cursor->Close();
  } catch (const std::exception& e) {
    ReportByClass(std::string("Ошибка при закрытии курсора: ") + e.what());
    err = kFailed;
  }
  std::erase(cursors_, cursor);
  delete cursor;
}

int vesk_api::dbExecuteQuery(int& err, AnsiString statement) {
  AnsiString sql;
  return Operation(err, -1, [&] {
    return NamingStatement(sql, [&] {
      sql = dbReplaseSpravochnikTablesInString(std::move(statement));
      return connection_->Execute(sql);
    });
  });
}

void vesk_api::dbExecuteQueryGO(int& err, AnsiString script) {
  Operation(err, [&] {
    // A separator is a line holding only GO: LF "GO" LF. A CR before the first
    // LF is harmless; one between "O" and the LF keeps the line from matching.
    std::string_view rest = script;
    while (!vesk::rtl::Trim(rest).empty()) {
      std::string_view part = rest;
      const auto p = rest.find("\nGO\n");
      if (p == std::string_view::npos) {
        rest = {};
      } else {
        part = rest.substr(0, p);
        rest = rest.substr(p + 4);
      }
      if (!vesk::rtl::Trim(part).empty()) {
        int partErr = kOk;
        dbExecuteQuery(partErr, AnsiString(part));
        if (partErr != kOk) err = partErr;
      }
    }
  });
}

// The typed reads run as the library's own bound reads do, with no values.
template <class T>
T vesk_api::ReadTypedValue(int& err, const AnsiString& statement, int fieldIndex, T failValue) {
  return vesk::db::ReadBound<T>(*this, err, statement, {}, failValue, fieldIndex);
}

AnsiString vesk_api::dbGetStringFromQuery(int& err, AnsiString statement, int fieldIndex) {
  return ReadTypedValue<AnsiString>(err, statement, fieldIndex, {});
}
bool vesk_api::dbGetBoolFromQuery(int& err, AnsiString statement, int fieldIndex) {
  return ReadTypedValue<bool>(err, statement, fieldIndex, false);
}
int vesk_api::dbGetIntFromQuery(int& err, AnsiString statement, int fieldIndex) {
  return ReadTypedValue<int>(err, statement, fieldIndex, 0);
}
double vesk_api::dbGetFloatFromQuery(int& err, AnsiString statement, int fieldIndex) {
  return ReadTypedValue<double>(err, statement, fieldIndex, 0.0);
}
TDateTime vesk_api::dbGetDateTimeFromQuery(int& err, AnsiString statement, int fieldIndex) {
  return ReadTypedValue<TDateTime>(err, statement, fieldIndex, TDateTime());
}
long vesk_api_004::dbGetLongFromQuery(int& err, AnsiString statement, int fieldIndex) {
  return ReadTypedValue<long>(err, statement, fieldIndex, 0L);
}

template <class T>
T vesk_api_028::ReadTypedValueDef(int& err, const AnsiString& statement, T def, T failValue, bool defaultIfMany,
                                  int fieldIndex) {
  return Operation(err, failValue, [&] {
    vesk::api::ScopedCursor q(*this, dbGetCursor(err, statement, 1, 1));
    if (err != kOk) return failValue;
    TField& field = q->Fields(fieldIndex);
    const int rows = q->RecordCount();
    T value = rows == 0 ? T{} : vesk::db::FieldValue<T>(field);
    if (rows == 0) {
      value = def;
      err = kNoRow;
    } else if (rows > 1) {
      err = kSeveralRows;
      if (defaultIfMany) value = def;
    }
    return value;
  });
}

AnsiString vesk_api_028::dbGetStringFromQueryDef(int& err, AnsiString statement, AnsiString def,
                                                 bool defaultIfMany, int fieldIndex) {
  return ReadTypedValueDef<AnsiString>(err, statement, def, def, defaultIfMany, fieldIndex);
}
bool vesk_api_028::dbGetBoolFromQueryDef(int& err, AnsiString statement, bool def, bool defaultIfMany,
                                         int fieldIndex) {
  return ReadTypedValueDef<bool>(err, statement, def, false, defaultIfMany, fieldIndex);
}
int vesk_api_028::dbGetIntFromQueryDef(int& err, AnsiString statement, int def, bool defaultIfMany,
                                       int fieldIndex) {
  return ReadTypedValueDef<int>(err, statement, def, 0, defaultIfMany, fieldIndex);
}
double vesk_api_028::dbGetFloatFromQueryDef(int& err, AnsiString statement, double def, bool defaultIfMany,
                                            int fieldIndex) {
  return ReadTypedValueDef<double>(err, statement, def, 0.0, defaultIfMany, fieldIndex);
}
TDateTime vesk_api_028::dbGetDateTimeFromQueryDef(int& err, AnsiString statement, TDateTime def,
                                                  bool defaultIfMany, int fieldIndex) {
  return ReadTypedValueDef<TDateTime>(err, statement, def, TDateTime(), defaultIfMany, fieldIndex);
}

void vesk_api::dbFindRecord(int& err, TADOQuery* cursor, AnsiString fieldName, AnsiString value, int exact) {
  Operation(err, [&] {
    if (cursor == nullptr) throw std::invalid_argument("dbFindRecord: курсор не задан");
    TLocateOptions options;
    options.partialKey = exact == 0;
    if (!cursor->Locate(fieldName, Variant(value), options)) err = kFailed;
  });
}

void vesk_api::dbRefreshCursor(int& err, TADOQuery* cursor, int fieldIndex) {
  Operation(err, [&] {
    if (cursor == nullptr) throw std::invalid_argument("dbRefreshCursor: курсор не задан");
    AnsiString name, value;
    if (fieldIndex >= 0) {
      if (cursor->IsEmpty()) {
        fieldIndex = -1;
      } else {
        name = cursor->FieldDefs().Items(fieldIndex).Name();
        value = cursor->Fields(fieldIndex).AsString();
      }
    }
    cursor->First();
    cursor->Close();
    cursor->Open();
    if (fieldIndex >= 0) dbFindRecord(err, cursor, name, value, 1);
  });
}

void vesk_api::dbRefreshCursor(int& err, TADOQuery* cursor, AnsiString fieldName) {
  Operation(err, [&] {
    if (cursor == nullptr) throw std::invalid_argument("dbRefreshCursor: курсор не задан");
    int index = 0;
    if (!fieldName.empty()) index = cursor->FieldByName(fieldName).Index();
    dbRefreshCursor(err, cursor, index);
  });
}
