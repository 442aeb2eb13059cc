#pragma once

// A cursor of an API object given back with dbCloseCursor on every way out.

#include "api/Tvesk_api.h"
#include "api/error_codes.h"

namespace vesk::api {

class ScopedCursor {
 public:
  ScopedCursor(vesk_api& api, TADOQuery* cursor) : api_(api), cursor_(cursor) {}
  ~ScopedCursor() {
    int ignored = 0;
    Close(ignored);
  }
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;

  TADOQuery* operator->() const { return cursor_; }
  TADOQuery& operator*() const { return *cursor_; }

  // Hands the cursor over to the caller, who gives it back with dbCloseCursor.
  TADOQuery* Release() {
    TADOQuery* cursor = cursor_;
    cursor_ = nullptr;
    return cursor;
  }

  // Closes now; `err` gets dbCloseCursor's code. Later calls do nothing.
  void Close(int& err) {
    err = kOk;
    if (cursor_ == nullptr) return;
    TADOQuery* cursor = cursor_;
    cursor_ = nullptr;
    api_.dbCloseCursor(err, cursor);
  }

 private:
  vesk_api& api_;
  TADOQuery* cursor_;
};

}  // namespace vesk::api
