#pragma once

#include <sqlite3.h>

namespace vesk::db {

// Registers the virtual-table module "damaged" on `db` (see
// sqlite_damaged_vtab.cpp for its usage and parameters).
void RegisterDamagedModule(sqlite3* db);

}  // namespace vesk::db
