#pragma once

// ODBC handles as RAII objects, the text conversions of the entry points, and
// diagnostics turned into DbError (our message, the driver's SQLGetDiagRec
// texts, the first native code).
//
// Texts (statements, names, messages) cross the driver manager as UTF-16
// through the wide (W) entry points. A handle of a driver that has no wide
// entry points (Debian's SQLite ODBC driver) is "narrow": its texts cross as
// UTF-8 bytes through the narrow ones, since the driver manager would squeeze
// UTF-16 into the C locale's ASCII on the way.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <utility>

#include "db/db_error.h"

namespace vesk::db {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC is built with 2-byte SQLWCHAR");

class OdbcHandle {
 public:
  OdbcHandle() = default;
  // Allocates a handle of `type` under `parent`; DbError(Connection) when the
  // driver manager refuses.
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  OdbcHandle(OdbcHandle&& other) noexcept
      : type_(other.type_), handle_(std::exchange(other.handle_, SQLHANDLE{})), wide_(other.wide_) {}
  OdbcHandle& operator=(OdbcHandle&& other) noexcept;
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  ~OdbcHandle();

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  bool wide() const { return wide_; }
  void set_wide(bool on) { wide_ = on; }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
  bool wide_ = true;
};

// DbError with every diagnostic record of `handle` as the engine's message
// (SQLSTATE and text, records joined by "; ") and the first native code.
DbError OdbcError(const OdbcHandle& handle, ErrorCategory category, std::string message);
DbError OdbcError(SQLSMALLINT handleType, SQLHANDLE handle, bool wide, ErrorCategory category, std::string message);

// The SQLSTATE of the first diagnostic record of `handle` ("" when none).
std::string OdbcSqlState(const OdbcHandle& handle);

// Throws OdbcError unless `rc` is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline void OdbcCheck(SQLRETURN rc, const OdbcHandle& handle, ErrorCategory category, std::string_view message) {
  if (!SQL_SUCCEEDED(rc)) throw OdbcError(handle, category, std::string(message));
}

// UTF-8 <-> the SQLWCHAR text of the W entry points. ToOdbcText throws
// std::runtime_error for invalid UTF-8.
std::u16string ToOdbcText(std::string_view utf8);
inline SQLWCHAR* OdbcText(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }
// Up to `chars` code units, or to the first NUL.
std::string FromOdbcText(const SQLWCHAR* text, std::size_t chars);
// Up to `bytes` bytes, or to the first NUL.
std::string FromNarrowText(const SQLCHAR* text, std::size_t bytes);
inline SQLCHAR* NarrowText(std::string& text) { return reinterpret_cast<SQLCHAR*>(text.data()); }

// A text argument of a catalog function (SQLTables and the like) in the
// handle's form; "" stands for "any" (a null pointer).
class OdbcArgument {
 public:
  OdbcArgument(const OdbcHandle& handle, std::string_view utf8);
  SQLWCHAR* wide() { return wide_.empty() ? nullptr : OdbcText(wide_); }
  SQLCHAR* narrow() { return narrow_.empty() ? nullptr : NarrowText(narrow_); }
  SQLSMALLINT length() const { return wide_.empty() && narrow_.empty() ? 0 : SQL_NTS; }

 private:
  std::u16string wide_;
  std::string narrow_;
};

}  // namespace vesk::db
