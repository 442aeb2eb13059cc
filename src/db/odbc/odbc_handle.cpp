/*
 * Owns ODBC handles and turns their diagnostic records into DbError. A handle is allocated under
 * its parent and freed by whichever object holds it last, since a move leaves the source null.
 * Diagnostics are read through the wide or narrow entry points, as the handle's wide flag says,
 * and every text that comes back is turned into UTF-8 by the helpers at the end, which stop at a
 * NUL or at the end of the buffer, whichever comes first.
 */
#include "db/odbc/odbc_handle.h"

#include "rtl/ansi_string.h"

namespace vesk::db {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
    handle_ = SQL_NULL_HANDLE;
    // The parent holds the reason, when there is one.
    if (parent != SQL_NULL_HANDLE)
      throw OdbcError(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent, true,
                      ErrorCategory::Connection, "The ODBC driver manager cannot allocate a handle");
    // With no parent there is no handle to read a reason from, which is the case when an
    // environment itself is being allocated.
    throw DbError(ErrorCategory::Connection, "The ODBC driver manager cannot allocate an environment");
  }
}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
  // The self check keeps a self-move from freeing the handle it would then keep.
  if (this != &other) {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    type_ = other.type_;
    // The source is left null, so its destructor frees nothing.
    handle_ = std::exchange(other.handle_, SQLHANDLE{});
    wide_ = other.wide_;
  }
  return *this;
}

OdbcHandle::~OdbcHandle() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

std::string OdbcSqlState(const OdbcHandle& handle) {
  SQLINTEGER code = 0;
  SQLSMALLINT length = 0;
  if (handle.wide()) {
    // Only the state is wanted, so the message buffer is tiny. A truncated message makes the call
    // return SQL_SUCCESS_WITH_INFO, which SQL_SUCCEEDED still counts as success.
    SQLWCHAR state[6] = {}, text[8] = {};
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(handle.type(), handle.get(), 1, state, &code, text,
                                      static_cast<SQLSMALLINT>(std::size(text)), &length)))
      return {};
    // A SQLSTATE is five characters, and the sixth slot holds the NUL.
    return FromOdbcText(state, 5);
  }
  SQLCHAR state[6] = {}, text[8] = {};
  if (!SQL_SUCCEEDED(SQLGetDiagRec(handle.type(), handle.get(), 1, state, &code, text,
                                   static_cast<SQLSMALLINT>(sizeof text), &length)))
    return {};
  return FromNarrowText(state, 5);
}

DbError OdbcError(const OdbcHandle& handle, ErrorCategory category, std::string message) {
  return OdbcError(handle.type(), handle.get(), handle.wide(), category, std::move(message));
}

DbError OdbcError(SQLSMALLINT handleType, SQLHANDLE handle, bool wide, ErrorCategory category, std::string message) {
  std::string engine;
  int native = 0;
  // Reads at most eight records and stops at the first one the driver manager does not return. A
  // null handle gives an empty engine text and native code 0.
  for (SQLSMALLINT record = 1; handle != SQL_NULL_HANDLE && record <= 8; ++record) {
    SQLINTEGER code = 0;
    SQLSMALLINT length = 0;
    std::string state, text;
    if (wide) {
      SQLWCHAR wideState[6] = {}, wideText[1024] = {};
      if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, record, wideState, &code, wideText,
                                        static_cast<SQLSMALLINT>(std::size(wideText)), &length)))
        break;
      state = FromOdbcText(wideState, 5);
      // Reads up to the buffer's end less one, because a truncated message may fill the buffer.
      // FromOdbcText stops at an earlier NUL.
      text = FromOdbcText(wideText, std::size(wideText) - 1);
    } else {
      SQLCHAR narrowState[6] = {}, narrowText[2048] = {};
      if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, narrowState, &code, narrowText,
                                       static_cast<SQLSMALLINT>(sizeof narrowText), &length)))
        break;
      state = FromNarrowText(narrowState, 5);
      text = FromNarrowText(narrowText, sizeof narrowText - 1);
    }
    if (!engine.empty()) engine += "; ";
    engine += state + " " + text;
    // Only the first record's native code is kept. For example, records HY000 "a" and 01000 "b"
    // give the engine text "HY000 a; 01000 b" and the first record's code.
    if (record == 1) native = static_cast<int>(code);
  }
  return DbError(category, std::move(message), std::move(engine), native);
}

std::u16string ToOdbcText(std::string_view utf8) { return rtl::Utf8ToUtf16(utf8); }

std::string FromOdbcText(const SQLWCHAR* text, std::size_t chars) {
  std::size_t n = 0;
  while (n < chars && text[n] != 0) ++n;
  // The cast relies on the header's static_assert that SQLWCHAR is two bytes wide.
  return rtl::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
}

}  // namespace vesk::db

namespace vesk::db {

std::string FromNarrowText(const SQLCHAR* text, std::size_t bytes) {
  std::size_t n = 0;
  while (n < bytes && text[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(text), n);
}

OdbcArgument::OdbcArgument(const OdbcHandle& handle, std::string_view utf8) {
  // The handle's width picks which member is filled. The other stays empty, so its accessor gives
  // a null pointer.
  if (handle.wide())
    wide_ = ToOdbcText(utf8);
  else
    narrow_ = std::string(utf8);
}

}  // namespace vesk::db
