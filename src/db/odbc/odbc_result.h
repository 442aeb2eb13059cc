#pragma once

// Reading ODBC results into a ResultSet: how each column is described and in
// which C type its values are fetched, so that values arrive in the storage
// form the cursor expects (integers, floats, OLE dates as floats, UTF-8
// texts, bytes).

#include <string>
#include <vector>

#include "db/odbc/odbc_dbms.h"
#include "db/odbc/odbc_handle.h"
#include "db/cursor/result_set.h"

namespace vesk::db {

// How a column's values are fetched.
enum class OdbcFetch {
  Text,        // SQL_C_WCHAR, in pieces
  Utf8Text,    // SQL_C_BINARY, in pieces, read as UTF-8: texts of a narrow
               // SQLite driver, whose character conversions stop at a NUL
  Binary,      // SQL_C_BINARY, in pieces
  Integer,     // as text; an integer, else the text as it is
  Number,      // as text; an integer or a float, else the text (NUMERIC, DECIMAL)
  Double,      // SQL_C_DOUBLE
  Timestamp,   // SQL_C_TYPE_TIMESTAMP, as an OLE date: a server's dates and
               // date-times, without a text form made and read back
  DateTime,    // as text; a number is an OLE date, a date-time text becomes one
  StoredDate,  // as text; a number is an OLE date, any other text stays text (SQLite)
};

struct OdbcColumn {
  ColumnInfo info;           // declaredType only for a base-table column
  std::string declaredType;  // what the column's type reads as, base column or not
  OdbcFetch fetch = OdbcFetch::Text;
};

// The result columns of `stmt` (prepared or executed). Base tables and columns
// are the driver's descriptors, unchecked. A column whose type name reads as
// a blob type is fetched as bytes whatever SQL type the driver gives it.
std::vector<OdbcColumn> DescribeOdbcResult(const OdbcHandle& stmt, OdbcDbms dbms);

// Fetches every remaining row of `stmt` into `out`, which already holds the
// columns. DbError(Statement) with the driver's diagnostics on failure.
void FetchOdbcRows(const OdbcHandle& stmt, const std::vector<OdbcColumn>& columns, ResultSet& out);

// The declared type of a column in the library's vocabulary, from the
// driver's type name and SQL type: "varchar(40)", "integer", "datetime", ...;
// a character type gets its size, a long one reads as memo.
std::string DeclaredTypeOf(SQLSMALLINT sqlType, const std::string& typeName, SQLULEN size);

// An ODBC date, time or timestamp text ("yyyy-mm-dd[ hh:mm:ss[.fff]]",
// "hh:mm:ss[.fff]", a time-zone offset after it ignored) as an OLE date.
std::optional<double> OdbcDateTimeText(std::string_view text);

}  // namespace vesk::db
