#include "db/bound_statement.h"

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "db/connection.h"
#include "db/db_error.h"

namespace vesk::db {

int ExecuteBound(vesk_api& api, const std::string& sql, const std::vector<Variant>& values) {
  int err = 0;
  TADOConnection* connection = api.dbGetConnection(err);
  if (connection == nullptr) throw DbError(ErrorCategory::Connection, "The API object has no connection");
  return connection->Execute(api.dbReplaseSpravochnikTablesInString(sql), values);
}

int ExecuteBound(vesk_api& api, int& err, const std::string& sql, const std::vector<Variant>& values) {
  err = api::kOk;
  try {
    return ExecuteBound(api, sql, values);
  } catch (const std::exception& e) {
    api.Internal_SetLastError(std::string(e.what()) + " SQL: " + sql);
  }
  err = api::kFailed;
  return -1;
}

}  // namespace vesk::db
