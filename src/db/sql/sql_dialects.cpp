// The dialects of the database kinds: the embedded file standing in for Jet,
// SQL Server, Oracle, PostgreSQL, and the DBF and text folders.

#include <cstdio>

#include "db/connection_kinds.h"
#include "db/sql/sql_dialect.h"
#include "db/sql/sql_text.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

using rtl::ReplaceAll;

// Whether the statement may name a date function to adapt: they are all
// called without arguments. Most statements pass unchanged, without a copy.
bool CallsWithoutArguments(std::string_view s) { return s.find("()") != std::string_view::npos; }

// The embedded database: Jet SQL printed for SQLite.
class AccessDialect final : public SqlDialect {
 public:
  AccessDialect() : SqlDialect(kDialectAccess) {}
  bool EmbeddedFile() const override { return true; }
  JetTarget JetSql() const override { return JetTarget::Sqlite; }
  std::string AdaptDateFunctions(std::string s) const override {
    return CallsWithoutArguments(s) ? ReplaceAll(s, "GetDate()", "Now()", true) : s;
  }
  std::string_view CurrentDateTime() const override { return "Now()"; }
  std::string AddSeconds(std::string_view seconds, std::string_view date) const override {
    return "DateAdd('s'," + std::string(seconds) + "," + std::string(date) + ")";
  }
  std::string_view MemoType() const override { return "memo"; }
  std::string_view AddColumnWords() const override { return " add column "; }
  std::string_view CharFunction() const override { return "Chr"; }
  std::string DateTextValue(const std::string& /*text*/, TDateTime value) const override {
    // Day first and slashes whatever the local format: DateValue reads it so.
    const std::string f = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", value);
    return ReplaceAll("DateValue('" + f + "')+TimeValue('" + f + "')", ".", "/");
  }
};

class MsSqlDialect final : public SqlDialect {
 public:
  MsSqlDialect() : SqlDialect(kDialectMsSql) {}
  std::string AdaptDateFunctions(std::string s) const override {
    return CallsWithoutArguments(s) ? ReplaceAll(s, "Now()", "GetDate()", true) : s;
  }
  void AppendDateLiteral(std::string& out, TDateTime value) const override {
    // ISO 8601 with the T: read the same whatever DATEFORMAT says.
    const rtl::DateParts d = rtl::DecodeDate(value);
    const rtl::TimeParts t = rtl::DecodeTime(value);
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "'%04d-%02d-%02dT%02d:%02d:%02d.%03d'", d.year, d.month, d.day,
                                t.hour, t.minute, t.second, t.msec);
    out.append(buf, static_cast<std::size_t>(n));
  }
  std::string_view CharFunction() const override { return "char"; }
  std::string_view CounterType() const override { return "int identity(1,1)"; }
  bool NeedsIdentityInsert() const override { return true; }
  std::string_view DatabaseListSql() const override { return "SELECT [name] FROM sys.databases order by [name]"; }

 protected:
  std::string_view RangeLockHint() const override { return " with (updlock,holdlock)"; }
};

class OracleDialect final : public SqlDialect {
 public:
  OracleDialect() : SqlDialect(kDialectOracle) {}
  std::string QuoteIdentifier(std::string_view name) const override {
    std::string out = "\"";
    for (char c : name) {
      if (c == '"') out += '"';
      out += c;
    }
    return out + "\"";
  }
  std::string AdaptDateFunctions(std::string s) const override {
    return CallsWithoutArguments(s) ? ReplaceAll(ReplaceAll(s, "GetDate()", "sysdate", true), "Now()", "sysdate", true)
                                    : s;
  }
  void AppendDateLiteral(std::string& out, TDateTime value) const override {
    const rtl::DateParts d = rtl::DecodeDate(value);
    const rtl::TimeParts t = rtl::DecodeTime(value);
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf,
                                "TO_TIMESTAMP('%04d-%02d-%02d %02d:%02d:%02d.%03d','YYYY-MM-DD HH24:MI:SS.FF3')",
                                d.year, d.month, d.day, t.hour, t.minute, t.second, t.msec);
    out.append(buf, static_cast<std::size_t>(n));
  }
  std::string_view CounterType() const override { return "number(10)"; }
  std::string CounterSequence(std::string_view table, std::string_view column) const override {
    return "create sequence " + std::string(table) + "_" + std::string(column) + "_seq start with 1 increment by 1";
  }

 protected:
  std::string_view SelectWithoutTable() const override { return " from dual"; }
};

// PostgreSQL, for several Linux workstations on one database. Statements are
// Jet SQL, as on the embedded database, printed for PostgreSQL by the ODBC
// driver; the forms below are Jet's, apart from the statements only PostgreSQL
// has, which their callers run as SqlForm::Native.
class PostgresDialect final : public SqlDialect {
 public:
  PostgresDialect() : SqlDialect(kDialectPostgres) {}
  JetTarget JetSql() const override { return JetTarget::Postgres; }
  std::string AdaptDateFunctions(std::string s) const override {
    return CallsWithoutArguments(s) ? ReplaceAll(s, "GetDate()", "Now()", true) : s;
  }
  std::string_view CurrentDateTime() const override { return "Now()"; }
  std::string AddSeconds(std::string_view seconds, std::string_view date) const override {
    return "DateAdd('s'," + std::string(seconds) + "," + std::string(date) + ")";
  }
  bool RowLockGenerators() const override { return true; }
  std::string InsertIfAbsentLock(std::string_view table) const override {
    return "select pg_advisory_xact_lock(hashtext(" + QuoteText(rtl::LowerCase(table)) + "))";
  }
  std::string_view MemoType() const override { return "memo"; }
  std::string_view AddColumnWords() const override { return " add column "; }
  void AppendDateLiteral(std::string& out, TDateTime value) const override {
    // Jet's literal, which the printer makes a timestamp (of whole seconds,
    // as the columns keep them).
    const rtl::DateParts d = rtl::DecodeDate(value);
    const rtl::TimeParts t = rtl::DecodeTime(value);
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d %02d:%02d:%02d#", d.year, d.month, d.day, t.hour,
                                t.minute, t.second);
    out.append(buf, static_cast<std::size_t>(n));
  }
  std::string_view CharFunction() const override { return "Chr"; }
  std::string DateTextValue(const std::string& /*text*/, TDateTime value) const override {
    std::string out;
    AppendDateLiteral(out, value);
    return out;
  }
  std::string_view DatabaseListSql() const override {
    return "select datname as name from pg_database where not datistemplate order by datname";
  }
};

// DBF and text folders: read through SQLite virtual tables, so their
// statements are Jet SQL too.
class FolderDialect final : public SqlDialect {
 public:
  explicit FolderDialect(int code) : SqlDialect(code) {}
  JetTarget JetSql() const override { return JetTarget::Sqlite; }
};

}  // namespace

const SqlDialect& DialectFor(int code) {
  static const SqlDialect plain(kDialectNone);
  static const MsSqlDialect msSql;
  static const AccessDialect access;
  static const FolderDialect dbf(kDialectDbf);
  static const FolderDialect text(kDialectText);
  static const OracleDialect oracle;
  static const PostgresDialect postgres;
  switch (code) {
    case kDialectMsSql: return msSql;
    case kDialectAccess: return access;
    case kDialectDbf: return dbf;
    case kDialectText: return text;
    case kDialectOracle: return oracle;
    case kDialectPostgres: return postgres;
    default: return plain;
  }
}

}  // namespace vesk::db
