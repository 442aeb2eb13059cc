#pragma once

// The library's own data changes with their values bound, not written into
// the text: rewritten like every statement of the API object (dictionary
// tables, the dialect's date function), then run on its connection.

#include <string>
#include <vector>

#include "rtl/variant.h"

class vesk_api;

namespace vesk::db {

// Rows affected; throws what the driver throws (DbError).
int ExecuteBound(vesk_api& api, const std::string& sql, const std::vector<Variant>& values);
// The same reporting as dbExecuteQuery: on failure the error code 255, the
// failure's text with the statement in the log, and -1.
int ExecuteBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values);

}  // namespace vesk::db
