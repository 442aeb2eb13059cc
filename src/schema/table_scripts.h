#pragma once

// Pure parts of the script generators, testable without a database.

#include <string>
#include <string_view>
#include <vector>

#include "db/driver.h"
#include "rtl/string_list.h"

namespace vesk::schema {

// The index script of `table` from the rows of an index schema: for every
// index, in the order its first columns are listed, "DROP INDEX [i]" and
// "CREATE <kind> INDEX [i] ON [table] ([c1],[c2])", the kind being UNIQUE,
// CLUSTERED, both (separated by a space) or a blank. `schemaTable` is the
// name the rows carry (the physical table); `table` is written as given.
void AppendIndexScript(const std::vector<db::IndexColumnInfo>& rows, std::string_view schemaTable,
                       std::string_view table, TStrings& script);

}  // namespace vesk::schema
