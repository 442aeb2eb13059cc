/*
 * Describes the result columns of an ODBC statement and reads all of its rows into a ResultSet.
 * DescribeOdbcResult takes each column's name, base table and column, and declared type, and picks
 * an OdbcFetch mode from the SQL type, the engine and the handle's width. FetchOdbcRows must then
 * be given the columns that DescribeOdbcResult returned for the same statement. It reads each
 * column of every row with SQLGetData in its mode and ends each row with EndRow. Number and date
 * texts become integers, doubles or OLE date numbers where they parse exactly, and otherwise stay
 * text.
 */
#include "db/odbc/odbc_result.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "db/cursor/field_type.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::db {
namespace {

// Bytes asked for in one SQLGetData call before a long value grows the buffer.
constexpr std::size_t kPiece = 8192;

bool IsCharacterType(SQLSMALLINT t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR;
}
bool IsLongCharacterType(SQLSMALLINT t) { return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR; }

// SQL Server's time, datetime2 with offset (driver-specific codes).
constexpr SQLSMALLINT kSsTime2 = -154;
constexpr SQLSMALLINT kSsTimestampOffset = -155;

// The declared name decides first: a name that maps to a blob field reads as bytes whatever its
// SQL type. On SQLite, dates and times read in their stored form (StoredDate). Elsewhere dates
// read as a timestamp structure and times as text. Any unlisted type reads as text: UTF-16 on wide
// handles, raw UTF-8 bytes on narrow ones.
OdbcFetch FetchFor(SQLSMALLINT t, const std::string& typeName, OdbcDbms dbms, bool wide) {
  if (FieldTypeFromDeclared(typeName).type == TFieldType::ftBlob) return OdbcFetch::Binary;
  switch (t) {
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
      return OdbcFetch::Integer;
    case SQL_NUMERIC: case SQL_DECIMAL:
      return OdbcFetch::Number;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      return OdbcFetch::Double;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
      return dbms == OdbcDbms::Sqlite ? OdbcFetch::StoredDate : OdbcFetch::Timestamp;
    // A time as a timestamp would get today's date: these go as text.
    case SQL_TYPE_TIME: case SQL_TIME: case kSsTime2: case kSsTimestampOffset:
      return dbms == OdbcDbms::Sqlite ? OdbcFetch::StoredDate : OdbcFetch::DateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return OdbcFetch::Binary;
    default:
      return wide ? OdbcFetch::Text : OdbcFetch::Utf8Text;
  }
}

// The vocabulary name of an SQL type, for drivers that give no type name.
const char* VocabularyName(SQLSMALLINT t) {
  switch (t) {
    case SQL_CHAR: case SQL_WCHAR: return "char";
    case SQL_VARCHAR: return "varchar";
    case SQL_WVARCHAR: return "nvarchar";
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return "memo";
    case SQL_BIT: return "bit";
    case SQL_TINYINT: case SQL_SMALLINT: return "smallint";
    case SQL_INTEGER: return "integer";
    case SQL_BIGINT: return "bigint";
    case SQL_NUMERIC: case SQL_DECIMAL: return "decimal";
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return "float";
    case SQL_TYPE_DATE: case SQL_DATE: return "date";
    case SQL_TYPE_TIME: case SQL_TIME: case kSsTime2: return "time";
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: case kSsTimestampOffset: return "datetime";
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return "blob";
    default: return "";
  }
}

// The driver reports the length in bytes, so the wide form halves it. Both forms are clipped to
// the buffer less its NUL. A failed call gives "", which callers read as no value, for example no
// base table.
std::string ColumnText(const OdbcHandle& stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
  SQLSMALLINT bytes = 0;
  if (stmt.wide()) {
    SQLWCHAR text[512] = {};
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt.get(), column, field, text, sizeof text, &bytes, nullptr))) return {};
    return FromOdbcText(text, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / 2,
                                                    std::size(text) - 1));
  }
  SQLCHAR text[1024] = {};
  if (!SQL_SUCCEEDED(SQLColAttribute(stmt.get(), column, field, text, sizeof text, &bytes, nullptr))) return {};
  return FromNarrowText(text, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)),
                                                    sizeof text - 1));
}

// OdbcCheck for reading a value, its message made only on failure: it runs
// for every value of a result.
void CheckRead(SQLRETURN rc, const OdbcHandle& stmt, SQLUSMALLINT column) {
  if (!SQL_SUCCEEDED(rc))
    throw OdbcError(stmt, ErrorCategory::Statement, "Cannot read column " + std::to_string(column));
}

// Reads column `column` of the current row as `cType` into `buffer` in pieces;
// false for NULL. The value is the first `length` bytes of `buffer`, which
// keeps its size between calls so short values cost no clearing.
bool GetValue(const OdbcHandle& stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& buffer,
              std::size_t& length) {
  // Room for the NUL that the driver appends to character data: two bytes for UTF-16, one for
  // narrow text, none for binary.
  const std::size_t terminator = cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
  std::size_t have = 0;
  // The buffer is kept at least kPiece bytes long. A larger size left by an earlier long value is
  // kept as it is.
  if (buffer.size() < kPiece) buffer.resize(kPiece);
  for (;;) {
    // UTF-16 goes in whole characters: with the buffer left at an odd size
    // by an earlier column, an odd length would make the piece one byte short.
    const std::size_t room = cType == SQL_C_WCHAR ? (buffer.size() - have) & ~std::size_t{1} : buffer.size() - have;
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt.get(), column, cType, buffer.data() + have, static_cast<SQLLEN>(room),
                                    &indicator);
    if (rc == SQL_NO_DATA) break;  // the previous piece was the last
    CheckRead(rc, stmt, column);
    if (indicator == SQL_NULL_DATA) return false;
    // Each truncated piece holds room less the terminator. Example: a 10000-byte narrow value in
    // the 8192-byte buffer gives indicator 10000 > 8191. So have becomes 8191, rest is 1809 and
    // the buffer grows to 10001. The next call returns 1809 bytes with SQL_SUCCESS, and the length
    // comes to 10000.
    const std::size_t usable = room - terminator;
    if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > usable)) {
      // Truncated: keep this piece, make room for the rest and ask again.
      have += usable;
      // When the driver cannot tell the total, the buffer grows by its current size each round.
      const std::size_t rest = indicator == SQL_NO_TOTAL ? buffer.size()
                                                          : static_cast<std::size_t>(indicator) - usable;
      buffer.resize(have + rest + terminator);
      continue;
    }
    have += static_cast<std::size_t>(indicator);
    break;
  }
  length = have;
  return true;
}

// Integers as SQLite and the servers render them: an optional '-' and digits.
std::optional<std::int64_t> ExactInteger(std::string_view s) {
  std::int64_t v = 0;
  // from_chars accepts no '+' or leading space and reports values out of range. So "+5", " 5" and
  // 9223372036854775808 are not integers here.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> ExactFloat(std::string_view s) {
  // The first character must be a digit, '-' or '.', which keeps out "inf" and "nan". Exponent
  // forms such as "1e5" are accepted.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.')) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

void AppendNumberOrText(ResultSet& out, std::string_view text, bool allowFloat) {
  // An integer is tried first, so "42" always appends as an integer. With allowFloat false, "4.5"
  // stays text.
  if (auto i = ExactInteger(text)) {
    out.AppendInt(*i);
  } else if (auto f = allowFloat ? ExactFloat(text) : std::nullopt) {
    out.AppendFloat(*f);
  } else {
    out.AppendText(text);
  }
}

// Reads `count` decimal digits starting at `at`, or gives -1 when they run past the end or a
// character is not a digit. For example, Digits("ab12", 2, 2) gives 12.
int Digits(std::string_view s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

// Accepts a date, a time, or a date followed by ' ' or 'T' and a time, with an optional fraction
// after the seconds. A time alone keeps the starting day of 1899-12-30, the OLE date's zero, so it
// encodes as a fraction of a day.
std::optional<double> OdbcDateTimeText(std::string_view s) {
  rtl::DateParts date{1899, 12, 30};
  std::size_t i = 0;
  bool hasDate = false;
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    const int y = Digits(s, 0, 4), m = Digits(s, 5, 2), d = Digits(s, 8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    date = {y, m, d};
    hasDate = true;
    i = 10;
    if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
  }
  rtl::TimeParts time{0, 0, 0, 0};
  if (i < s.size() && i + 8 <= s.size() && s[i + 2] == ':' && s[i + 5] == ':') {
    const int h = Digits(s, i, 2), n = Digits(s, i + 3, 2), sec = Digits(s, i + 6, 2);
    if (h < 0 || n < 0 || sec < 0) return std::nullopt;
    i += 8;
    double fraction = 0, scale = 0.1;
    if (i < s.size() && s[i] == '.')
      for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, scale /= 10)
        fraction += (s[i] - '0') * scale;
    // The fraction rounds to milliseconds and is clipped at 999. For example, ".9996" gives 999.6
    // + 0.5, which is 1000, clipped to 999, so it does not roll into the next second.
    int ms = static_cast<int>(fraction * 1000 + 0.5);
    if (ms > 999) ms = 999;
    time = {h, n, sec, ms};
    while (i < s.size() && s[i] == ' ') ++i;
    // Everything from a sign or 'Z' onward is taken as the offset and ignored. The time stays as
    // written.
    if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == 'Z')) i = s.size();  // the offset
  } else if (!hasDate) {
    return std::nullopt;
  }
  // Other trailing text, or fields out of range such as month 13, give no value, so callers keep
  // the text.
  if (i != s.size()) return std::nullopt;
  if (!rtl::TryEncodeDate(date.year, date.month, date.day) ||
      !rtl::TryEncodeTime(time.hour, time.minute, time.second, time.msec))
    return std::nullopt;
  return rtl::EncodeDateTime(date, time).Value();
}

// Builds the declared type text that the cursor reads: the driver's type name, or the vocabulary
// name when the driver gives none. A character type whose name carries no size gets one appended.
// For example, VARCHAR of size 40 named "varchar" becomes "varchar(40)". Sizes of 0 or above
// 1000000 are left off.
std::string DeclaredTypeOf(SQLSMALLINT sqlType, const std::string& typeName, SQLULEN size) {
  std::string name = rtl::Trim(typeName);
  if (name.empty()) name = VocabularyName(sqlType);
  if (name.empty()) return {};
  // A date type under a name the vocabulary reads otherwise (PostgreSQL's
  // "timestamp", which is SQL Server's row version) keeps its ODBC meaning.
  if (const std::string_view vocabulary = VocabularyName(sqlType);
      (vocabulary == "datetime" || vocabulary == "date" || vocabulary == "time") &&
      !IsDateTimeType(FieldTypeFromDeclared(name).type))
    name = vocabulary;
  // A long character type whose name reads as a string type is always "memo", whatever its size.
  if (IsLongCharacterType(sqlType) && IsStringType(FieldTypeFromDeclared(name).type)) return "memo";
  if (IsCharacterType(sqlType) && name.find('(') == std::string::npos && size > 0 && size <= 1000000)
    name.append("(").append(std::to_string(size)).append(")");
  return name;
}

std::vector<OdbcColumn> DescribeOdbcResult(const OdbcHandle& stmt, OdbcDbms dbms) {
  SQLSMALLINT count = 0;
  OdbcCheck(SQLNumResultCols(stmt.get(), &count), stmt, ErrorCategory::Statement, "Cannot count the result columns");
  // A negative column count is taken as no columns.
  std::vector<OdbcColumn> columns(static_cast<std::size_t>(std::max<SQLSMALLINT>(count, 0)));
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns.size()); ++i) {
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    std::string columnName;
    SQLRETURN rc;
    if (stmt.wide()) {
      SQLWCHAR name[512] = {};
      rc = SQLDescribeColW(stmt.get(), i, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &sqlType, &size,
                           &digits, &nullable);
      columnName = FromOdbcText(name, std::size(name) - 1);
    } else {
      SQLCHAR name[1024] = {};
      rc = SQLDescribeCol(stmt.get(), i, name, static_cast<SQLSMALLINT>(sizeof name), &nameLength, &sqlType, &size,
                          &digits, &nullable);
      columnName = FromNarrowText(name, sizeof name - 1);
    }
    OdbcCheck(rc, stmt, ErrorCategory::Statement, "Cannot describe result column " + std::to_string(i));
    OdbcColumn& c = columns[i - 1];
    c.info.name = std::move(columnName);
    c.info.baseTable = ColumnText(stmt, i, SQL_DESC_BASE_TABLE_NAME);
    // The base column is asked for only when a base table is named, and a table with no column
    // name is dropped. So a non-empty baseTable always comes with a baseColumn, which Retype
    // reads.
    c.info.baseColumn = c.info.baseTable.empty() ? std::string() : ColumnText(stmt, i, SQL_DESC_BASE_COLUMN_NAME);
    if (c.info.baseColumn.empty()) c.info.baseTable.clear();
    if (!c.info.baseTable.empty()) {
      c.info.baseSchema = ColumnText(stmt, i, SQL_DESC_SCHEMA_NAME);
      c.info.baseCatalog = ColumnText(stmt, i, SQL_DESC_CATALOG_NAME);
    }
    const std::string typeName = ColumnText(stmt, i, SQL_DESC_TYPE_NAME);
    c.declaredType = DeclaredTypeOf(sqlType, typeName, size);
    // An expression gets no declared type: the cursor judges it by its values,
    // as it does on the embedded database.
    if (!c.info.baseTable.empty()) c.info.declaredType = c.declaredType;
    // The fetch mode is chosen from the driver's raw type name, not from the declared type built
    // above.
    c.fetch = FetchFor(sqlType, typeName, dbms, stmt.wide());
  }
  return columns;
}

// Reads every remaining row. One buffer serves all text and binary reads of the result, so it
// grows to the longest value seen and is never cleared between values.
void FetchOdbcRows(const OdbcHandle& stmt, const std::vector<OdbcColumn>& columns, ResultSet& out) {
  std::string buffer;
  std::size_t length = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) break;
    OdbcCheck(rc, stmt, ErrorCategory::Statement, "Cannot fetch a row");
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns.size()); ++i) {
      const OdbcFetch how = columns[i - 1].fetch;
      // Doubles and timestamps are read into fixed C variables in a single call. Every other mode
      // goes through GetValue.
      if (how == OdbcFetch::Double) {
        double v = 0;
        SQLLEN indicator = 0;
        CheckRead(SQLGetData(stmt.get(), i, SQL_C_DOUBLE, &v, sizeof v, &indicator), stmt, i);
        indicator == SQL_NULL_DATA ? out.AppendNull() : out.AppendFloat(v);
        continue;
      }
      if (how == OdbcFetch::Timestamp) {
        SQL_TIMESTAMP_STRUCT v{};
        SQLLEN indicator = 0;
        CheckRead(SQLGetData(stmt.get(), i, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &indicator), stmt, i);
        if (indicator == SQL_NULL_DATA) {
          out.AppendNull();
        } else if (const auto date = rtl::TryEncodeDate(v.year, v.month, v.day);
                   date && rtl::TryEncodeTime(v.hour, v.minute, v.second, 0)) {
          // The fraction is in nanoseconds. It rounds to milliseconds and is clipped at 999; for
          // example, 123456789 gives 123.
          const int ms = std::min<int>(static_cast<int>((v.fraction + 500000u) / 1000000u), 999);
          out.AppendFloat(rtl::EncodeDateTime({v.year, v.month, v.day}, {v.hour, v.minute, v.second, ms}).Value());
        } else {
          // Beyond the OLE date's range: the value as the server would write it.
          char text[48];
          std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", v.year, v.month, v.day, v.hour, v.minute,
                        v.second);
          out.AppendText(text);
        }
        continue;
      }
      // Text is read as UTF-16. Binary and narrow text are read as raw bytes, with no terminator
      // and no conversion. Numbers, stored dates and times are read as narrow character text to be
      // parsed.
      const SQLSMALLINT cType = how == OdbcFetch::Text                                   ? SQL_C_WCHAR
                                : how == OdbcFetch::Binary || how == OdbcFetch::Utf8Text ? SQL_C_BINARY
                                                                                         : SQL_C_CHAR;
      if (!GetValue(stmt, i, cType, buffer, length)) {
        out.AppendNull();
        continue;
      }
      const std::string_view value(buffer.data(), length);
      switch (how) {
        case OdbcFetch::Text:
          // The value is taken as UTF-16 of size/2 code units, so an odd trailing byte is dropped.
          out.AppendText(rtl::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()),
                                                              value.size() / 2)));
          break;
        case OdbcFetch::Utf8Text:
          out.AppendText(value);
          break;
        case OdbcFetch::Binary:
          out.AppendBlob(value.data(), value.size());
          break;
        case OdbcFetch::DateTime:
          // A time or offset datetime may come as a number, which is taken as an OLE date value,
          // or as text, which is parsed. Anything that matches neither stays text.
          if (auto f = ExactFloat(value)) {
            out.AppendFloat(*f);
          } else if (auto d = OdbcDateTimeText(value)) {
            out.AppendFloat(*d);
          } else {
            out.AppendText(value);
          }
          break;
        case OdbcFetch::Integer:
          AppendNumberOrText(out, value, false);
          break;
        case OdbcFetch::Number:
        // Numbers and SQLite's stored dates try an integer first, then a float, and otherwise stay
        // text. The Double and Timestamp cases are never reached here, because they continue
        // above.
        case OdbcFetch::StoredDate:
        case OdbcFetch::Double:
        case OdbcFetch::Timestamp:
          AppendNumberOrText(out, value, true);
          break;
      }
    }
    // Each row is closed only after all of its columns have been appended in order.
    out.EndRow();
  }
}

}  // namespace vesk::db
