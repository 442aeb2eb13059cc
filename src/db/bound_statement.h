#pragma once

// The library's own statements with their values bound, not written into the
// text: rewritten like every statement of the API object (dictionary tables,
// the dialect's date function), then run on its connection.

#include <stdexcept>
#include <string>
#include <vector>

#include "db/driver.h"
#include "rtl/variant.h"

class vesk_api;
class TADOQuery;
class TField;

namespace vesk::db {

// Runs `body`; what it throws is thrown again with " SQL: " and the statement
// after its text, as the statement operations report a failure.
template <class Body>
auto NamingStatement(const std::string& sql, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(e.what()) + " SQL: " + sql);
  }
}

// Data changes. Rows affected; throws what the driver throws (DbError).
// `form` Native for a statement of the engine's own SQL (dialect code).
int ExecuteBound(vesk_api& api, const std::string& sql, const std::vector<Variant>& values,
                 SqlForm form = SqlForm::Jet);
// The same reporting as dbExecuteQuery: on failure the error code 255, the
// failure's text with the statement in the log, and -1.
int ExecuteBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values,
                 SqlForm form = SqlForm::Jet);

// Reads. A cursor of `api` (read-only, or editable as dbGetCursor makes one),
// opened, in its cursor list until dbCloseCursor (or a ScopedCursor) gives it
// back. As dbGetCursor reports: on failure the error code 255, the failure's
// text with the statement in the log, and null.
enum class CursorUse { ReadOnly, Editable };
TADOQuery* OpenBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values,
                     CursorUse use = CursorUse::ReadOnly);

// Field `fieldIndex` of the first row as dbGet...FromQuery reads it: the
// type's empty value when there is no row; on failure the error code 255, the
// text in the log, and `failValue`. T: AnsiString, bool, int, long, double,
// TDateTime.
template <class T>
T ReadBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values, T failValue = {},
            int fieldIndex = 0);

// A field's value as the typed reads take it.
template <class T>
T FieldValue(TField& field);

}  // namespace vesk::db
