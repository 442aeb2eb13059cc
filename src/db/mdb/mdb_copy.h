#pragma once

// Moving one table of an Access file into a database the library connects
// to: its definition as Jet DDL (so the target keeps the Jet column types
// through the Jet translator), its rows as bound inserts, and a checksum of
// every column's values to compare the two sides.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/mdb/mdb_file.h"

namespace vesk::db {
class Driver;
}

namespace vesk::db::mdb {

// The Jet type a column is created with: TEXT(n), LONGTEXT, YESNO, BYTE,
// SHORT, LONG, COUNTER, SINGLE, DOUBLE, CURRENCY, DATETIME, LONGBINARY,
// BINARY(n), DECIMAL(p,s); a Replication ID as TEXT(38), its GUID text. ""
// for a column that has no counterpart (ACE attachments and multi-value
// fields).
std::string JetColumnType(const ColumnDef& column);

// The CREATE TABLE statement of `table` in Jet SQL, with its primary key and
// the foreign keys of `references` (relationships whose table is this one).
// An AutoNumber column that is not the whole primary key keeps its values
// as LONG (only a single-column key can count on by itself); its name is
// added to `notes`. Columns without a type are left out and noted too.
std::string JetCreateTable(const TableDef& table, const std::vector<Relationship>& references,
                           std::vector<std::string>& notes);

// CREATE INDEX statements of the table's indexes other than the primary key,
// with their column order and direction.
std::vector<std::string> JetCreateIndexes(const TableDef& table);

// Order-independent checksum of rows: each row's values in a form both sides
// give alike (the column's Jet type decides), hashed; the row hashes summed.
class RowChecksum {
 public:
  explicit RowChecksum(const TableDef& table);
  void Add(const std::vector<Variant>& row);
  std::uint64_t Value() const { return sum_; }
  std::int64_t Rows() const { return rows_; }

 private:
  std::vector<JetType> types_;
  std::uint64_t sum_ = 0;
  std::int64_t rows_ = 0;
};

// Inserts every row of `table` from `file` into the target table of the
// same name (created already), through bound parameters; calls `progress`
// with the rows written so far after each batch of `batchRows`. Returns the
// checksum of the rows read.
RowChecksum CopyRows(const MdbFile& file, const TableDef& table, Driver& target, std::size_t batchRows,
                     const std::function<void(std::int64_t rows)>& progress);

// The checksum of the target table's rows, read back.
RowChecksum TargetChecksum(const TableDef& table, Driver& target);

// `name` as a Jet identifier: in brackets.
std::string JetName(const std::string& name);

}  // namespace vesk::db::mdb
