#pragma once

// Moving a whole database to another one (the embedded file of a workstation
// to the PostgreSQL server of an office): every table with its column types
// (the create script of the source, in Jet types), its rows in batches, and
// afterwards a comparison of both sides per table: the row count and a
// checksum of every column.

#include <cstdint>
#include <string>
#include <vector>

class vesk_api;

namespace vesk::store {

struct TableCheck {
  std::string table;
  std::int64_t sourceRows = 0;
  std::int64_t targetRows = 0;
  // Columns whose checksums differ, empty when every one matches.
  std::vector<std::string> differingColumns;
  bool Matches() const { return sourceRows == targetRows && differingColumns.empty(); }
};

// Copies every table of `source` to `target`. A target table that exists and
// holds rows is refused (std::runtime_error naming them, before anything is
// written) unless `replace`, which drops it first. Counter columns go on
// after the highest copied value. Progress shows in a progress window per
// table. Returns the comparison of each table, in the order copied.
std::vector<TableCheck> MigrateDatabase(vesk_api& source, vesk_api& target, bool replace);

// Compares one table on both sides: row counts and, per column, a checksum
// that does not depend on the order of the rows (values compared as the
// source's column type reads them).
TableCheck CompareTable(vesk_api& source, vesk_api& target, const std::string& table);

}  // namespace vesk::store
