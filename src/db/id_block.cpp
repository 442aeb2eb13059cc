// Ids in blocks: a memo of 400 pieces needs 400 row ids, and one dbGenerateId
// per id costs several committed statements each.

#include "db/id_block.h"

#include <climits>
#include <cstdint>
#include <string>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"

using vesk::api::kOk;

namespace vesk::db {

std::vector<int> DrawIds(vesk_api& api, int& err, const AnsiString& name, std::size_t count) {
  err = kOk;
  std::vector<int> ids;
  if (count == 0) return ids;
  ids.reserve(count);
  ids.push_back(api.dbGenerateId(err, name));
  if (err != kOk) return {};
  if (count == 1) return ids;

  const int step = ReadBound<int>(api, err, "select step from _Vesk_Generators_ where Table_name=?", {name});
  if (err != kOk) return {};
  const std::int64_t last = ids[0] + static_cast<std::int64_t>(step) * static_cast<std::int64_t>(count - 1);
  if (step > 0 && last <= INT_MAX) {
    // Why this is safe beside the flag protocol: the update is one atomic
    // statement that changes the counter only when it is free (no holder
    // between acquiring and releasing) and still at our number.
    const int rows = ExecuteBound(api, err,
                                  "update _Vesk_Generators_ set current_val=? where Table_name=? and gen_busy=0 and "
                                  "current_val=? and step=?",
                                  {static_cast<std::int64_t>(last), name, ids[0], step});
    if (err != kOk) return {};
    if (rows == 1) {
      for (std::size_t i = 1; i < count; ++i) ids.push_back(ids[i - 1] + step);
      return ids;
    }
  }
  while (ids.size() < count) {
    ids.push_back(api.dbGenerateId(err, name));
    if (err != kOk) return {};
  }
  return ids;
}

}  // namespace vesk::db
