#pragma once

// What the copy and registry operations need of an API object, or a failure
// with its last message.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"

class TADOQuery;

namespace vesk::store {

// An open cursor on `statement` (readOnly as dbGetCursor takes it).
inline TADOQuery* OpenedCursor(vesk_api& api, const std::string& statement, int readOnly) {
  int err = api::kOk;
  TADOQuery* q = api.dbGetCursor(err, statement, readOnly, 1);
  if (err != api::kOk || q == nullptr) throw std::runtime_error(api.LastMessage());
  return q;
}

inline TADOConnection& ConnectionOf(vesk_api& api) {
  int err = api::kOk;
  TADOConnection* connection = api.dbGetConnection(err);
  if (connection == nullptr) throw std::runtime_error(api.LastMessage());
  return *connection;
}

}  // namespace vesk::store
