#pragma once

// Insert-if-absent on rows that several workstations share. The check and the
// insert run in one write transaction whose first statement updates an
// existing anchor row to itself: on the embedded database the transaction
// begins IMMEDIATE and holds the write lock; on a server the anchor's row lock
// makes a second workstation wait until the first commits, after which its
// check sees the first one's row. Ids are drawn before (a generator must not
// wait inside the transaction).

#include <string>
#include <utility>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "store/write_transaction.h"

namespace vesk::api {

// Runs `body` (check and insert through `api`'s statements) under the anchor
// lock (`anchorUpdate` with `anchorValues` bound) and commits; an anchor
// statement or a body that fails (err != 0 or a throw) rolls everything back.
// Returns what `body` returns.
template <class Body>
auto WithAnchorLock(vesk_api& api, TADOConnection& connection, const std::string& anchorUpdate,
                    const std::vector<Variant>& anchorValues, int& err, Body&& body) {
  vesk::store::WriteTransaction transaction(connection);
  vesk::db::ExecuteBound(api, err, anchorUpdate, anchorValues);
  if (err != kOk) return decltype(body())();
  auto result = std::forward<Body>(body)();
  if (err == kOk) transaction.Commit();
  return result;
}

}  // namespace vesk::api
