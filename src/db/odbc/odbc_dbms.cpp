#include "db/odbc/odbc_dbms.h"

#include <sqlite3.h>

#include "db/db_error.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

// The position after the quoted section or comment at `i`; `i` when none
// starts there; an unterminated one runs to the end.
std::size_t SkipQuotedOrComment(std::string_view s, std::size_t i) { return SqlSectionEnd(s, i).value_or(s.size()); }

bool OnlyBlanksAndComments(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
      ++i;
      continue;
    }
    const std::size_t next = SkipQuotedOrComment(s, i);
    if (next == i || (c != '-' && c != '/')) return false;
    i = next;
  }
  return true;
}

}  // namespace

OdbcDbms DbmsFromName(std::string_view name) {
  const std::string upper = rtl::UpperCase(name);
  if (upper.find("SQL SERVER") != std::string::npos) return OdbcDbms::SqlServer;
  if (upper.find("ORACLE") != std::string::npos) return OdbcDbms::Oracle;
  if (upper.find("SQLITE") != std::string::npos) return OdbcDbms::Sqlite;
  if (upper.find("POSTGRESQL") != std::string::npos) return OdbcDbms::Postgres;
  return OdbcDbms::Other;
}

std::string SingleSqliteStatement(std::string_view sql) {
  if (OnlyBlanksAndComments(sql)) throw DbError(ErrorCategory::Statement, "The statement is empty");
  // The first ';' at which the text so far is a complete statement ends it;
  // sqlite3_complete knows that the ';' inside CREATE TRIGGER do not.
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t next = SkipQuotedOrComment(sql, i);
    if (next != i) {
      i = next;
      continue;
    }
    if (sql[i] == ';' && sqlite3_complete(std::string(sql.substr(0, i + 1)).c_str())) {
      const std::string_view rest = sql.substr(i + 1);
      if (!OnlyBlanksAndComments(rest))
        throw DbError(ErrorCategory::Statement, "Only one statement can run at a time; text follows the first: " +
                                                    rtl::Copy(rtl::Trim(rest), 1, 60));
      return std::string(sql.substr(0, i));
    }
    ++i;
  }
  return std::string(sql);
}

}  // namespace vesk::db
