#pragma once

/// @file
/// The one exception type of the database layer. Like Qt SQL's QSqlError it
/// carries what happened in four parts: the category, our own message (what we
/// were doing), the engine's message and the engine's native code, so the API
/// boundary can log a text that names both.

#include <stdexcept>
#include <string>

namespace vesk::db {

/// What kind of operation failed.
enum class ErrorCategory {
  Connection,   ///< opening or closing the database, a connection string
  Statement,    ///< preparing or running a statement
  Transaction,  ///< begin, commit, rollback
  Cursor,       ///< misuse of a cursor or field: unknown field, wrong state, not editable
  Conflict,     ///< an optimistic update or delete found the row changed or gone
};

/// A failure of the database layer; the API operations turn it into code 255
/// and its text into the last message.
class DbError : public std::runtime_error {
 public:
  /// what() is ours and the engine's message joined by ": " (either alone when
  /// the other is empty).
  DbError(ErrorCategory category, std::string message, std::string engineMessage = {},
          int nativeCode = 0);

  /// What kind of operation failed.
  ErrorCategory category() const { return category_; }
  /// What we were doing, e.g. "Cannot open the database '/app/system/base.mdb'".
  const std::string& message() const { return message_; }
  /// The engine's own text ("" when the failure is ours alone).
  const std::string& engineMessage() const { return engine_message_; }
  /// The engine's code (SQLite extended result code, ODBC native error), 0 when none.
  int nativeCode() const { return native_code_; }

 private:
  ErrorCategory category_;
  std::string message_;
  std::string engine_message_;
  int native_code_;
};

}  // namespace vesk::db
