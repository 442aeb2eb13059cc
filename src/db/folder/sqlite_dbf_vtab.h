#pragma once

#include <sqlite3.h>

namespace vesk::db {

// Registers the read-only virtual-table module "dbf" on `db` (see
// sqlite_dbf_vtab.cpp for its usage and parameters).
void RegisterDbfModule(sqlite3* db);

}  // namespace vesk::db
