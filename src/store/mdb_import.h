#pragma once

// Moving an Access workstation's file into a database the library connects
// to: each user table created through Jet DDL with its keys and indexes, its
// rows copied in one write transaction per table (a replaced table is
// dropped in the same transaction, so a failure keeps the old one), then
// compared by checksum; saved select queries become views where the target
// takes them, relationships foreign keys. What does not come along is listed
// with the reason.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/mdb/mdb_file.h"

class TADOConnection;

namespace vesk::store {

struct MdbImportOptions {
  std::vector<std::string> tables;  // empty: every user table
  bool replace = false;             // replace target tables that exist
  std::size_t batchRows = 500;      // rows between progress updates
};

struct MdbTableResult {
  std::string name;
  std::int64_t rowsRead = 0;
  std::int64_t rowsWritten = 0;
  bool checksumMatches = false;
};

// Something that did not come along as it was, and why.
struct MdbListed {
  std::string what;  // "query Sales by Year", "relationship X", "table T"
  std::string reason;
};

struct MdbImportResult {
  std::vector<MdbTableResult> tables;
  std::vector<std::string> views;        // saved queries now views
  std::vector<std::string> foreignKeys;  // relationships now foreign keys
  std::vector<MdbListed> listed;
};

// A table the import would create exists in the target (and no replace).
class MdbTargetTableExists : public std::runtime_error {
 public:
  explicit MdbTargetTableExists(const std::string& table)
      : std::runtime_error("table " + table + " exists in the target database (--replace replaces it)"),
        table_(table) {}
  const std::string& Table() const { return table_; }

 private:
  std::string table_;
};

// A table the options name is not in the file.
class MdbNoSuchTable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Imports `file` into `target` (open). Shows the progress window (rows,
// table i of n). DbError from the file or the target; the two exceptions
// above before anything is written.
MdbImportResult ImportMdb(const db::mdb::MdbFile& file, TADOConnection& target, const MdbImportOptions& options);

}  // namespace vesk::store
