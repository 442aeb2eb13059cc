// Arbitrary bytes as a Microsoft Access file: opened, every table's definition
// and rows read, the saved queries and relationships listed, as
// `vesk import-mdb` does. An MdbReadError (or another DbError naming the file)
// is the only allowed failure; anything else, a hang or a sanitizer report is
// a finding. libmdb reads from a path, so the bytes go to a scratch file.
//
// Seeds: the sample files are large; start from tests/data/access/datetest.mdb
// with -max_len=300000.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "db/mdb/mdb_file.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/tmp/vesk-mdb-fuzz-" + std::to_string(::getpid()) + ".mdb";
  return path;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  using namespace vesk::db::mdb;
  try {
    MdbFile file(ScratchPath(), "WIN1251");
    (void)file.Format();
    for (const std::string& name : file.TableNames()) {
      try {
        const TableDef def = file.Table(name);
        Require(!def.columns.empty() && def.columns.size() <= 255);
        std::int64_t rows = 0;
        file.ReadRows(def, [&](const std::vector<Variant>& row) {
          Require(row.size() == def.columns.size());
          ++rows;
        });
        Require(rows <= def.rowCount);
      } catch (const vesk::db::DbError&) {
        // one damaged table: reported, the others read on
      }
    }
    (void)file.Queries();
    (void)file.Relationships();
  } catch (const vesk::db::DbError&) {
  }
  return 0;
}
