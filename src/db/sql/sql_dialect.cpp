// The plain dialect: the forms the other dialects start from.

#include "db/sql/sql_dialect.h"

#include "db/sql/sql_text.h"

namespace vesk::db {

namespace {

// Each close character inside is doubled: a]b with [ and ] gives [a]]b].
std::string Quoted(std::string_view name, char open, char close) {
  std::string out(1, open);
  for (char c : name) {
    if (c == close) out += close;
    out += c;
  }
  out += close;
  return out;
}

}  // namespace

std::string SqlDialect::QuoteIdentifier(std::string_view name) const { return Quoted(name, '[', ']'); }

std::string SqlDialect::AddSeconds(std::string_view seconds, std::string_view date) const {
  return "DateAdd(s," + std::string(seconds) + "," + std::string(date) + ")";
}

// The table text appears twice, so it must be the same SQL in both places. The plain dialect adds
// nothing at either hook.
std::string SqlDialect::InsertIfAbsent(std::string_view table, std::string_view columns, std::string_view values,
                                       std::string_view condition) const {
  const std::string t(table);
  std::string sql = "insert into " + t + " (" + std::string(columns) + ") select " + std::string(values);
  sql += SelectWithoutTable();
  sql += " where not exists (select * from " + t;
  sql += RangeLockHint();
  sql += " where " + std::string(condition) + ")";
  return sql;
}

// The date is written as a floating-point number, not quoted text.
void SqlDialect::AppendDateLiteral(std::string& out, TDateTime value) const {
  // The OLE date number itself: how the embedded database stores date-times.
  AppendFloatLiteral(out, value.Value());
}

// The plain form ignores value and puts single quotes around text as given.
std::string SqlDialect::DateTextValue(const std::string& text, TDateTime /*value*/) const {
  return "'" + text + "'";
}

}  // namespace vesk::db
