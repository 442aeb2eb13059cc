#pragma once

// What the copy and registry operations need of an API object, or a failure
// with its last message.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"

class TADOQuery;

namespace vesk::store {

// An open cursor on `statement` (readOnly as dbGetCursor takes it).
inline TADOQuery* OpenedCursor(vesk_api& api, const std::string& statement, int readOnly) {
  int err = 0;
  TADOQuery* q = api.dbGetCursor(err, statement, readOnly, 1);
  if (err != 0 || q == nullptr) throw std::runtime_error(api.LastMessage());
  return q;
}

inline TADOConnection& ConnectionOf(vesk_api& api) {
  int err = 0;
  TADOConnection* connection = api.dbGetConnection(err);
  if (connection == nullptr) throw std::runtime_error(api.LastMessage());
  return *connection;
}

}  // namespace vesk::store
