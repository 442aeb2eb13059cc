#pragma once

#include <sqlite3.h>

namespace vesk::db {

// Registers the read-only virtual-table module "csv" on `db` (see
// sqlite_csv_vtab.cpp for its usage and parameters).
void RegisterCsvModule(sqlite3* db);

}  // namespace vesk::db
