#include "db/odbc/odbc_statement.h"

#include <algorithm>
#include <map>
#include <optional>

#include "db/odbc/odbc_driver.h"
#include "db/odbc/odbc_result.h"
#include "db/cursor/select_source.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::db {
namespace {

// Character and binary values up to these lengths go as (W)VARCHAR and
// VARBINARY, longer ones as their long types (SQL Server's limits).
constexpr std::size_t kShortText = 4000;
constexpr std::size_t kShortBytes = 8000;

// Closes the cursor and drops the parameter bindings when a run ends, however
// it ends.
class RunEnd {
 public:
  explicit RunEnd(const OdbcHandle& stmt) : stmt_(stmt) {}
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;
  ~RunEnd() {
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    SQLFreeStmt(stmt_.get(), SQL_RESET_PARAMS);
  }

 private:
  const OdbcHandle& stmt_;
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, name); });
}

}  // namespace

// One bound value; the buffers stay put from SQLBindParameter to the end of
// SQLExecute.
struct OdbcStatement::Parameter {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 1;
  SQLSMALLINT digits = 0;
  SQLLEN indicator = 0;
  std::int64_t integer = 0;
  double number = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  std::u16string text;
  std::string narrow;
  Bytes bytes;
  char empty = 0;

  SQLPOINTER Buffer() {
    switch (cType) {
      case SQL_C_SBIGINT: return &integer;
      case SQL_C_DOUBLE: return &number;
      case SQL_C_TYPE_TIMESTAMP: return &timestamp;
      case SQL_C_WCHAR: return text.empty() ? static_cast<SQLPOINTER>(&empty) : text.data();
      case SQL_C_CHAR: return narrow.empty() ? static_cast<SQLPOINTER>(&empty) : narrow.data();
      case SQL_C_BINARY: return bytes.empty() ? static_cast<SQLPOINTER>(&empty) : bytes.data();
      default: return &empty;
    }
  }
  SQLLEN BufferLength() const {
    if (cType == SQL_C_WCHAR) return static_cast<SQLLEN>(text.size() * 2);
    if (cType == SQL_C_CHAR) return static_cast<SQLLEN>(narrow.size());
    if (cType == SQL_C_BINARY) return static_cast<SQLLEN>(bytes.size());
    return 0;
  }
};

void PrepareOdbcStatement(const OdbcHandle& stmt, const std::string& text) {
  SQLRETURN rc;
  if (stmt.wide()) {
    std::u16string wide;
    try {
      wide = ToOdbcText(text);
    } catch (const std::runtime_error& e) {
      throw DbError(ErrorCategory::Statement, "The statement is not valid UTF-8", e.what());
    }
    rc = SQLPrepareW(stmt.get(), OdbcText(wide), static_cast<SQLINTEGER>(wide.size()));
  } else {
    std::string narrow = text;
    rc = SQLPrepare(stmt.get(), NarrowText(narrow), static_cast<SQLINTEGER>(narrow.size()));
  }
  OdbcCheck(rc, stmt, ErrorCategory::Statement, {});
}

OdbcStatement::OdbcStatement(OdbcDriver& driver, PreparedOdbcStatement prepared, bool cacheable, bool reused)
    : driver_(driver), prepared_(std::move(prepared)), stmt_(prepared_.stmt), cacheable_(cacheable), reused_(reused) {}

OdbcStatement::~OdbcStatement() {
  if (cacheable_ && !failed_) driver_.KeepStatement(std::move(prepared_));
}

int OdbcStatement::ParameterCount() {
  SQLSMALLINT n = 0;
  OdbcCheck(SQLNumParams(stmt_.get(), &n), stmt_, ErrorCategory::Statement, "Cannot count the parameters");
  return n;
}

void OdbcStatement::Bind(int index, const Variant& value) {
  const int count = ParameterCount();
  if (index < 1 || index > count)
    throw DbError(ErrorCategory::Statement, "Cannot bind parameter " + std::to_string(index),
                  "the statement has " + std::to_string(count) + " parameter markers");
  if (params_.size() < static_cast<std::size_t>(index)) params_.resize(static_cast<std::size_t>(index));
  params_[static_cast<std::size_t>(index) - 1] = value;
}

SQLRETURN OdbcStatement::BindAndExecute() {
  // Markers left unbound are NULL, as on the embedded database.
  const auto count = static_cast<std::size_t>(ParameterCount());
  std::vector<Parameter> bound(count);
  for (std::size_t i = 0; i < count; ++i) {
    Parameter& p = bound[i];
    const Variant value = i < params_.size() ? params_[i] : Variant();
    switch (value.kind()) {
      case Variant::Kind::Null: {
        // The marker's own type when the driver can tell it: SQL Server
        // refuses a NULL VARCHAR for a binary column.
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (SQL_SUCCEEDED(SQLDescribeParam(stmt_.get(), static_cast<SQLUSMALLINT>(i + 1), &type, &size, &digits,
                                           &nullable)) &&
            type != SQL_UNKNOWN_TYPE) {
          p.sqlType = type;
          p.size = std::max<SQLULEN>(size, 1);
          p.digits = digits;
        }
        p.cType = SQL_C_CHAR;
        p.indicator = SQL_NULL_DATA;
        break;
      }
      case Variant::Kind::Int:
      case Variant::Kind::Bool:
        p.cType = SQL_C_SBIGINT;
        p.sqlType = value.kind() == Variant::Kind::Bool ? SQL_BIT : SQL_BIGINT;
        p.integer = value.kind() == Variant::Kind::Bool ? (value.AsBoolean() ? 1 : 0) : value.AsInt64();
        p.size = value.kind() == Variant::Kind::Bool ? 1 : 19;
        break;
      case Variant::Kind::Float:
        p.cType = SQL_C_DOUBLE;
        p.sqlType = SQL_DOUBLE;
        p.number = value.AsFloat();
        p.size = 15;
        break;
      case Variant::Kind::DateTime:
        if (driver_.dbms() == OdbcDbms::Sqlite) {
          // SQLite keeps date-times as OLE dates, as the embedded driver writes them.
          p.cType = SQL_C_DOUBLE;
          p.sqlType = SQL_DOUBLE;
          p.number = value.AsDateTime().Value();
          p.size = 15;
        } else {
          const rtl::DateParts d = rtl::DecodeDate(value.AsDateTime());
          const rtl::TimeParts t = rtl::DecodeTime(value.AsDateTime());
          p.cType = SQL_C_TYPE_TIMESTAMP;
          p.sqlType = SQL_TYPE_TIMESTAMP;
          p.timestamp = {static_cast<SQLSMALLINT>(d.year), static_cast<SQLUSMALLINT>(d.month),
                         static_cast<SQLUSMALLINT>(d.day),  static_cast<SQLUSMALLINT>(t.hour),
                         static_cast<SQLUSMALLINT>(t.minute), static_cast<SQLUSMALLINT>(t.second),
                         static_cast<SQLUINTEGER>(t.msec) * 1000000u};
          p.size = 23;
          p.digits = 3;
        }
        break;
      case Variant::Kind::Text:
        if (!stmt_.wide()) {
          p.narrow = value.AsString();
          if (p.narrow.find('\0') != std::string::npos) {
            // Why: the SQLite ODBC driver reads texts back only up to a NUL;
            // as bytes the value comes back whole (and reads as text again).
            p.bytes.assign(p.narrow.begin(), p.narrow.end());
            p.cType = SQL_C_BINARY;
            p.sqlType = p.bytes.size() > kShortBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
            p.size = p.bytes.size();
            p.indicator = static_cast<SQLLEN>(p.bytes.size());
            break;
          }
          p.cType = SQL_C_CHAR;
          p.sqlType = p.narrow.size() > kShortText ? SQL_LONGVARCHAR : SQL_VARCHAR;
          p.size = std::max<SQLULEN>(p.narrow.size(), 1);
          p.indicator = static_cast<SQLLEN>(p.narrow.size());
          break;
        }
        try {
          p.text = ToOdbcText(value.AsString());
        } catch (const std::runtime_error& e) {
          throw DbError(ErrorCategory::Statement, "Parameter " + std::to_string(i + 1) + " is not valid UTF-8",
                        e.what());
        }
        p.cType = SQL_C_WCHAR;
        p.sqlType = p.text.size() > kShortText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        p.size = std::max<SQLULEN>(p.text.size(), 1);
        p.indicator = static_cast<SQLLEN>(p.text.size() * 2);
        break;
      case Variant::Kind::Blob:
        p.bytes = value.AsBytes();
        p.cType = SQL_C_BINARY;
        p.sqlType = p.bytes.size() > kShortBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
        p.size = std::max<SQLULEN>(p.bytes.size(), 1);
        p.indicator = static_cast<SQLLEN>(p.bytes.size());
        break;
    }
    OdbcCheck(SQLBindParameter(stmt_.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                               p.size, p.digits, p.Buffer(), p.BufferLength(), &p.indicator),
              stmt_, ErrorCategory::Statement, "Cannot bind parameter " + std::to_string(i + 1));
  }
  return SQLExecute(stmt_.get());
}

bool OdbcStatement::Run() {
  SQLRETURN rc = BindAndExecute();
  // Why: PostgreSQL refuses to run a statement prepared earlier whose result
  // columns another connection has changed since ("cached plan must not
  // change result type"); prepared again, it runs.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && reused_ && driver_.dbms() == OdbcDbms::Postgres &&
      OdbcSqlState(stmt_) == "0A000") {
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    SQLFreeStmt(stmt_.get(), SQL_RESET_PARAMS);
    PrepareOdbcStatement(stmt_, prepared_.text);
    prepared_.columns.clear();
    reused_ = false;
    rc = BindAndExecute();
  }
  if (rc == SQL_NO_DATA) return false;
  OdbcCheck(rc, stmt_, ErrorCategory::Statement, {});
  return true;
}

int OdbcStatement::ResultColumnCount() {
  SQLSMALLINT count = 0;
  OdbcCheck(SQLNumResultCols(stmt_.get(), &count), stmt_, ErrorCategory::Statement, "Cannot count the result columns");
  return std::max<SQLSMALLINT>(count, 0);
}

void OdbcStatement::DescribableBeforeRun() {
  if (!reused_) return;
  PrepareOdbcStatement(stmt_, prepared_.text);
  reused_ = false;
}

std::size_t OdbcStatement::ColumnCount() {
  if (!reused_ || prepared_.columnCount < 0) {
    DescribableBeforeRun();
    prepared_.columnCount = ResultColumnCount();
  }
  return static_cast<std::size_t>(prepared_.columnCount);
}

std::vector<ColumnInfo> OdbcStatement::Columns() {
  if (reused_ && driver_.dbms() != OdbcDbms::Sqlite && !prepared_.columns.empty()) {
    std::vector<ColumnInfo> out;
    for (const OdbcColumn& c : prepared_.columns) out.push_back(c.info);
    return out;
  }
  DescribableBeforeRun();
  std::vector<OdbcColumn> columns = DescribeOdbcResult(stmt_, driver_.dbms());
  ResolveBaseColumns(columns);
  std::vector<ColumnInfo> out;
  for (OdbcColumn& c : columns) out.push_back(std::move(c.info));
  return out;
}

void OdbcStatement::ResolveBaseColumns(std::vector<OdbcColumn>& columns) {
  const bool described = std::any_of(columns.begin(), columns.end(),
                                     [](const OdbcColumn& c) { return !c.info.baseTable.empty(); });
  // Servers describe their base columns reliably; the SQLite ODBC driver
  // names an aliased column by its alias, and some drivers name none.
  if (described && driver_.dbms() != OdbcDbms::Sqlite) return;

  std::map<std::string, std::vector<std::string>> known;  // table (upper case) -> its columns
  auto columnsOf = [&](const std::string& table) -> const std::vector<std::string>& {
    const std::string key = rtl::UpperCase(table);
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, driver_.TableColumns(table)).first;
    return it->second;
  };

  // What the statement text says about each result column: its source and
  // column, source null for expressions.
  struct Parsed {
    const FromSource* source = nullptr;
    std::string column;
  };
  const std::optional<SelectShape> shape = ParseSelectShape(prepared_.text);
  std::vector<Parsed> parsed;
  if (shape) {
    auto sourceOf = [&](const SelectItem& item) -> const FromSource* {
      const FromSource* found = nullptr;
      for (const FromSource& s : shape->sources) {
        if (s.table.empty()) continue;  // a subquery's columns are not known here
        const bool match = item.qualifier.empty() ? Contains(columnsOf(s.table), item.column)
                                                  : rtl::SameText(s.Label(), item.qualifier);
        if (match && found != nullptr) return nullptr;  // ambiguous
        if (match) found = &s;
      }
      return found;
    };
    for (const SelectItem& item : shape->items) {
      if (item.star) {
        for (const FromSource& s : shape->sources) {
          if (!item.qualifier.empty() && !rtl::SameText(s.Label(), item.qualifier)) continue;
          if (s.table.empty()) {
            parsed.clear();
            break;
          }
          for (const std::string& column : columnsOf(s.table)) parsed.push_back({&s, column});
        }
        if (parsed.empty()) break;
      } else {
        const FromSource* s = item.column.empty() ? nullptr : sourceOf(item);
        if (s != nullptr && Contains(columnsOf(s->table), item.column))
          parsed.push_back({s, item.column});
        else
          parsed.push_back({});
      }
    }
    if (parsed.size() != columns.size()) parsed.clear();
  }

  for (std::size_t i = 0; i < columns.size(); ++i) {
    ColumnInfo& c = columns[i].info;
    const FromSource* source = parsed.empty() ? nullptr : parsed[i].source;
    const bool fromText = source != nullptr && (c.baseTable.empty() || rtl::SameText(c.baseTable, source->table));
    if (fromText) {
      if (c.baseTable.empty()) {
        c.baseTable = source->table;
        c.baseSchema = source->schema;
      }
      c.baseColumn = parsed[i].column;
      c.declaredType = columns[i].declaredType;
    } else if (!c.baseTable.empty() && !Contains(columnsOf(c.baseTable), c.baseColumn)) {
      // Not a column of that table after all: read-only, typed by its values.
      c.baseTable.clear();
      c.baseColumn.clear();
      c.baseSchema.clear();
      c.baseCatalog.clear();
      c.declaredType.clear();
    }
  }
}

const std::vector<OdbcColumn>& OdbcStatement::RunColumns() {
  // Described after running: some drivers (SQLite's) know an expression's
  // type only then, from its value, so theirs are described on every run.
  // A server describes a result when it prepares it; should another
  // connection change the columns meanwhile, their count tells.
  prepared_.columnCount = ResultColumnCount();
  if (driver_.dbms() == OdbcDbms::Sqlite ||
      prepared_.columns.size() != static_cast<std::size_t>(prepared_.columnCount)) {
    prepared_.columns = DescribeOdbcResult(stmt_, driver_.dbms());
    ResolveBaseColumns(prepared_.columns);
  }
  return prepared_.columns;
}

void OdbcStatement::FetchAll(ResultSet& out) {
  out.ClearRows();
  RunEnd end(stmt_);
  // A failed run may leave the statement in any state: it is not reused.
  failed_ = true;
  // An UPDATE ... RETURNING that changed no row ends with no data and no
  // result to describe.
  if (!Run()) {
    out.columns.clear();
    failed_ = false;
    return;
  }
  const std::vector<OdbcColumn>& columns = RunColumns();
  out.columns.clear();
  for (const OdbcColumn& c : columns) out.columns.push_back(c.info);
  if (!columns.empty()) FetchOdbcRows(stmt_, columns, out);
  failed_ = false;
}

int OdbcStatement::Execute() {
  RunEnd end(stmt_);
  failed_ = true;
  if (!Run()) {
    failed_ = false;
    return 0;
  }
  SQLLEN rows = 0;
  SQLSMALLINT columns = 0;
  OdbcCheck(SQLRowCount(stmt_.get(), &rows), stmt_, ErrorCategory::Statement, "Cannot read the rows affected");
  OdbcCheck(SQLNumResultCols(stmt_.get(), &columns), stmt_, ErrorCategory::Statement,
            "Cannot count the result columns");
  prepared_.columnCount = columns;
  if (columns > 0) rows = 0;
  // The rest of a batch runs to its end, so its failures are reported.
  for (SQLRETURN rc = SQLMoreResults(stmt_.get()); rc != SQL_NO_DATA; rc = SQLMoreResults(stmt_.get()))
    OdbcCheck(rc, stmt_, ErrorCategory::Statement, {});
  failed_ = false;
  return rows < 0 ? 0 : static_cast<int>(rows);
}

}  // namespace vesk::db
