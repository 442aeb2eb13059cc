#pragma once

// A Microsoft Access file (Jet 3, Jet 4, ACE) read through mdbtools' libmdb:
// its user tables with their Jet column types, indexes and rows, its saved
// queries and its relationships. Read-only; nothing is ever written to the
// file. Failures are MdbReadError: category Connection for the file as a
// whole, Statement for one table, each naming the file.
//
// Why libmdb and not a reader of our own: it reads all three formats,
// including Jet 4's compressed texts and the page chains of memos and OLE
// objects, and it is packaged by Debian.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/db_error.h"
#include "rtl/variant.h"

namespace vesk::db::mdb {

// A failure of the file (missing, damaged, protected, unreadable), as
// opposed to one of the database the rows go to.
class MdbReadError : public DbError {
 public:
  using DbError::DbError;
};

// libmdb's column type codes (MDB_BOOL...), which are Jet's own.
enum class JetType : int {
  YesNo = 0x01, Byte = 0x02, Integer = 0x03, Long = 0x04, Currency = 0x05, Single = 0x06, Double = 0x07,
  DateTime = 0x08, Binary = 0x09, Text = 0x0a, OleObject = 0x0b, Memo = 0x0c, ReplicationId = 0x0f,
  Decimal = 0x10, Complex = 0x12,
};

struct ColumnDef {
  std::string name;
  JetType type = JetType::Text;
  int size = 0;  // Text and Binary: the declared length in characters or bytes
  int precision = 0, scale = 0;  // Decimal
  bool autoNumber = false;       // a Long AutoNumber (COUNTER)
  bool required = false;
};

struct IndexColumn {
  std::string column;
  bool descending = false;
};

struct IndexDef {
  std::string name;
  bool primary = false;
  bool unique = false;
  std::vector<IndexColumn> columns;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;  // primary key first, then the others; the
                                  // hidden indexes of relationships are left out
  std::int64_t rowCount = 0;      // as the table's definition page says
};

// A saved query: its Jet SQL as reconstructed from MSysQueries, or why none.
struct SavedQuery {
  std::string name;
  std::string sql;
  std::string notSelect;  // "" for a select query; else what kind it is
};

// A relationship: `table`(columns) references `referenced`(referencedColumns).
struct Relationship {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  std::string referenced;
  std::vector<std::string> referencedColumns;
};

// The charset of Jet 3 texts: VESK_MDB_CHARSET, WIN1251 by default. Jet 4
// and ACE store UTF-16 and need none.
std::string Jet3CharsetSetting();

// True when the first bytes of `path` are a Jet or ACE file's.
bool IsAccessFile(const std::string& path);

class MdbFile {
 public:
  // Opens `path`; `jet3Charset` (an iconv name, or WIN1251/WIN1252) reads
  // the texts of a Jet 3 file. DbError(Connection) for a missing, damaged or
  // truncated file, one protected by a database password (never opened
  // further), an unknown charset.
  MdbFile(const std::string& path, const std::string& jet3Charset);
  ~MdbFile();
  MdbFile(const MdbFile&) = delete;
  MdbFile& operator=(const MdbFile&) = delete;

  const std::string& Path() const { return path_; }
  // "Jet 3", "Jet 4", "ACE 12", "ACE 14"...
  std::string Format() const;

  // The user tables (system tables MSys* left out), in the file's order.
  std::vector<std::string> TableNames() const;
  // The definition of one table; DbError(Statement) when it has none or it
  // cannot be read.
  TableDef Table(const std::string& name) const;
  // Every row of `table`, in the file's order, with one value per column:
  // Text and Memo texts; Byte, Integer, Long integers; Yes/No -1 or 0;
  // Single, Double, Decimal and Currency floats; Date/Time OLE dates; OLE
  // Object and Binary bytes as stored; Replication ID the GUID text.
  // DbError(Statement) when the rows read fall short of the table's count
  // (a damaged file).
  void ReadRows(const TableDef& table, const std::function<void(const std::vector<Variant>&)>& row) const;

  std::vector<SavedQuery> Queries() const;
  std::vector<Relationship> Relationships() const;

 private:
  struct Handle;
  std::string path_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace vesk::db::mdb
