#include "db/bound_statement.h"

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/db_error.h"

using vesk::api::kOk;

namespace vesk::db {

int ExecuteBound(vesk_api& api, const std::string& sql, const std::vector<Variant>& values, SqlForm form) {
  int err = kOk;
  TADOConnection* connection = api.dbGetConnection(err);
  if (connection == nullptr) throw DbError(ErrorCategory::Connection, "The API object has no connection");
  return connection->Execute(api.dbReplaseSpravochnikTablesInString(sql), values, form);
}

int ExecuteBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values,
                 SqlForm form) {
  err = api::kOk;
  return api::Guarded(api, err, -1,
                      [&] { return NamingStatement(sql, [&] { return ExecuteBound(api, sql, values, form); }); });
}

TADOQuery* OpenBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values,
                     CursorUse use) {
  const bool readOnly = use == CursorUse::ReadOnly;
  api::ScopedCursor cursor(api, api.dbGetCursor(err, sql, readOnly ? 1 : 0, 0));
  if (err != api::kOk) return nullptr;
  return api::Guarded(api, err, static_cast<TADOQuery*>(nullptr), [&] {
    return NamingStatement(cursor->SQLText(), [&] {
      cursor->Parameters() = values;
      cursor->Open();
      if (!readOnly) {  // as dbGetCursor leaves an editable cursor
        cursor->SetProperty("Update Criteria", 1);
        cursor->SetProperty("Update Resync", 15);
      }
      return cursor.Release();
    });
  });
}

template <>
AnsiString FieldValue<AnsiString>(TField& f) { return f.AsString(); }
template <>
bool FieldValue<bool>(TField& f) { return f.AsBoolean(); }
template <>
int FieldValue<int>(TField& f) { return f.AsInteger(); }
template <>
long FieldValue<long>(TField& f) { return f.AsInteger(); }
template <>
double FieldValue<double>(TField& f) { return f.AsFloat(); }
template <>
TDateTime FieldValue<TDateTime>(TField& f) { return f.AsDateTime(); }

template <class T>
T ReadBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values, T failValue,
            int fieldIndex) {
  api::ScopedCursor q(api, OpenBound(api, err, sql, values));
  if (err != api::kOk) return failValue;
  return api::Guarded(api, err, failValue, [&] {
    TField& field = q->Fields(fieldIndex);
    return q->IsEmpty() ? T{} : FieldValue<T>(field);
  });
}

template AnsiString ReadBound<AnsiString>(vesk_api&, int&, const std::string&, const std::vector<Variant>&,
                                          AnsiString, int);
template bool ReadBound<bool>(vesk_api&, int&, const std::string&, const std::vector<Variant>&, bool, int);
template int ReadBound<int>(vesk_api&, int&, const std::string&, const std::vector<Variant>&, int, int);
template long ReadBound<long>(vesk_api&, int&, const std::string&, const std::vector<Variant>&, long, int);
template double ReadBound<double>(vesk_api&, int&, const std::string&, const std::vector<Variant>&, double, int);
template TDateTime ReadBound<TDateTime>(vesk_api&, int&, const std::string&, const std::vector<Variant>&, TDateTime,
                                        int);

}  // namespace vesk::db
