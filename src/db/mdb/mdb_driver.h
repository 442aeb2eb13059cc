#pragma once

// An Access file (.mdb, .accdb) opened read-only for SELECTs, so a module or
// the tool can read an old workstation's file before it is moved.
//
// Why an in-memory SQLite database in front of the file: the statements are
// Jet SQL, and the Jet translator with the SQLite driver already gives them
// Jet's meaning there (functions, TOP, joins, dates); libmdb itself runs no
// such SQL. A table is copied in the first time a statement names it, so a
// look at one table of a large file reads only that table. Statements that
// give no rows (changes, definitions, SELECT ... INTO) are refused: the file
// is never written, and `vesk import-mdb` moves it.

#include <memory>
#include <set>
#include <string>

#include "db/driver.h"
#include "db/mdb/mdb_file.h"

namespace vesk::db::mdb {

class MdbDriver final : public Driver {
 public:
  // Opens `path` (MdbReadError when it cannot be read); Jet 3 texts in the
  // VESK_MDB_CHARSET setting.
  explicit MdbDriver(const std::string& path);
  ~MdbDriver() override;

  std::string Name() const override { return "Access (read-only)"; }
  bool Supports(DriverFeature feature) const override;
  std::unique_ptr<Statement> Prepare(std::string_view sql) override;
  void BeginTransaction() override;
  void Commit() override;
  void Rollback() override;
  std::vector<std::string> TableNames(bool includeSystem) override;
  std::vector<IndexColumnInfo> IndexColumns(std::string_view table) override;
  std::string QuoteIdentifier(std::string_view name) const override;

 private:
  // Copies the file's table `name` (any letter case) into the memory
  // database unless it is there; false when the file has no such table.
  bool Load(const std::string& name);

  MdbFile file_;
  std::unique_ptr<Driver> memory_;
  std::set<std::string> loaded_;
};

}  // namespace vesk::db::mdb
