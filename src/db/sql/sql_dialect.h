#pragma once

// What differs between the databases the library writes to, asked of one
// object instead of comparing dialect numbers: the forms of the library's own
// statements and scripts on each kind. A connection's dialect is chosen from
// the dialect code of its kind (connection_kinds.h), which the API still
// reports; adding a dialect means one class here and, if it takes Jet SQL, a
// printer of the Jet translation.

#include <string>
#include <string_view>

#include "db/sql/jet_sql.h"
#include "rtl/date_time.h"

namespace vesk::db {

class SqlDialect {
 public:
  explicit SqlDialect(int code) : code_(code) {}
  virtual ~SqlDialect() = default;
  SqlDialect(const SqlDialect&) = delete;
  SqlDialect& operator=(const SqlDialect&) = delete;

  // The dialect code of connection_kinds.h the API reports.
  int Code() const { return code_; }

  // Whether the database is the embedded file (SQLite in place of Jet): the
  // daily backup, the bulk copy paths and dictionaries in files of their own
  // exist only there.
  virtual bool EmbeddedFile() const { return false; }
  // Which printer writes the engine's text of the Jet statements modules
  // send; None when statements go to the server as written.
  virtual JetTarget JetSql() const { return JetTarget::None; }

  // A table or column name as a quoted identifier of the library's statements.
  virtual std::string QuoteIdentifier(std::string_view name) const;

  // The statement with the current date-time function written the server's
  // way (Now(), GetDate(), sysdate), whichever of them the text used.
  virtual std::string AdaptDateFunctions(std::string statement) const { return statement; }
  // The server's current date-time and that date `seconds` later, as the
  // expressions of the library's statements write them before rewriting.
  virtual std::string_view CurrentDateTime() const { return "GetDate()"; }
  virtual std::string AddSeconds(std::string_view seconds, std::string_view date) const;

  // "insert into T (columns) select values where not exists (select * from T
  // where condition)" in this dialect's form: Oracle selects from dual; SQL
  // Server holds an update lock on the range it checked until the statement's
  // transaction ends, so two connections cannot both find the row absent. On the
  // embedded database the statement runs inside a write transaction that takes
  // the lock at its start. The parts are SQL as given.
  std::string InsertIfAbsent(std::string_view table, std::string_view columns, std::string_view values,
                             std::string_view condition) const;
  // The statement that must run in the same transaction before InsertIfAbsent
  // where the insert alone cannot keep a second workstation from finding the
  // row absent too (PostgreSQL reads with the snapshot of the statement's
  // start): a transaction lock named after the table, in the engine's own SQL
  // (SqlForm::Native); "" elsewhere.
  virtual std::string InsertIfAbsentLock(std::string_view /*table*/) const { return {}; }

  // Whether generator numbers are drawn under the generator row's lock
  // (DrawWithRowLock) instead of with the flag Windows workstations take: only
  // where no Windows workstation shares the database.
  virtual bool RowLockGenerators() const { return false; }

  // The column types of the table creation scripts.
  virtual std::string_view MemoType() const { return "image"; }
  virtual std::string_view BlobType() const { return "image"; }
  // An auto-increment column of the table scripts, made with its table.
  virtual std::string_view CounterType() const { return "counter"; }
  // The statement that numbers a counter column where the type alone does not
  // (Oracle's sequence); "" elsewhere.
  virtual std::string CounterSequence(std::string_view /*table*/, std::string_view /*column*/) const { return {}; }
  // Whether the insert scripts must switch identity_insert on to keep the ids
  // of a counter column.
  virtual bool NeedsIdentityInsert() const { return false; }
  // The words between "alter table T" and the new column's name.
  virtual std::string_view AddColumnWords() const { return " add  "; }
  // A date-time literal that reads back as the same instant whatever the
  // target's date settings (the insert scripts).
  virtual void AppendDateLiteral(std::string& out, TDateTime value) const;
  // The function that turns a character code into a one-character text, used
  // to write line breaks and quotes inside literals; "" when the dialect has
  // none the library knows.
  virtual std::string_view CharFunction() const { return {}; }
  // A date-time text (already in the local date format) as a value of a
  // statement.
  virtual std::string DateTextValue(const std::string& text, TDateTime value) const;
  // The statement that lists the server's databases, in the engine's own SQL
  // (SqlForm::Native); "" when the dialect cannot list them.
  virtual std::string_view DatabaseListSql() const { return {}; }

 protected:
  virtual std::string_view SelectWithoutTable() const { return {}; }  // Oracle's " from dual"
  virtual std::string_view RangeLockHint() const { return {}; }       // SQL Server's lock of the range read

 private:
  int code_;
};

// The dialect object of a dialect code; an unknown code gives the plain
// dialect of code 0 (statements as written, no special forms).
const SqlDialect& DialectFor(int code);

}  // namespace vesk::db
