#pragma once

// The index schema of an SQLite table read with PRAGMA index_list and
// index_info, in the form Driver::IndexColumns gives it. For the SQLite
// driver's IndexColumns; works through any driver that reaches SQLite.

#include <string_view>
#include <vector>

#include "db/driver.h"

namespace vesk::db {

// Every column of every index of `table`, by index and position. The indexes
// SQLite makes itself for UNIQUE and PRIMARY KEY constraints are left out: a
// script can neither drop nor create them. SQLite has no clustered indexes.
std::vector<IndexColumnInfo> SqliteIndexColumns(Driver& driver, std::string_view table);

}  // namespace vesk::db
