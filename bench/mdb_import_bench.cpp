// Moving nwind.mdb (Jet 3: nine tables, 4,032 rows, OLE pictures, saved
// queries) into a new embedded database with ImportMdb, beside its raw peer:
// mdbtools' own mdb-schema and mdb-export piped into sqlite3, the same
// tables in one transaction. Target: ImportMdb at least 0.5x the peer's
// rows per second. ImportMdb does more (indexes, checksums read back,
// views), so the comparison is of the whole job each way, in wall time (the
// peer works in child processes).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/connection.h"
#include "db/mdb/mdb_file.h"
#include "store/mdb_import.h"

namespace {

namespace fs = std::filesystem;

const std::string kFile = std::string(VESK_SOURCE_DIR) + "/tests/data/access/nwind.mdb";

fs::path Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("vesk-mdb-bench-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

void RemoveDatabase(const fs::path& db) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
}

std::int64_t RowsOf(const vesk::db::mdb::MdbFile& file) {
  std::int64_t rows = 0;
  for (const std::string& t : file.TableNames()) rows += file.Table(t).rowCount;
  return rows;
}

void BM_ImportMdb(benchmark::State& state) {
  const vesk::db::mdb::MdbFile file(kFile, "CP1252");
  const fs::path db = Folder() / "import.db";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveDatabase(db);
    state.ResumeTiming();
    TADOConnection conn("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db.string());
    conn.Open();
    const auto result = vesk::store::ImportMdb(file, conn, {});
    benchmark::DoNotOptimize(result.tables.size());
  }
  state.SetItemsProcessed(state.iterations() * RowsOf(file));
}
BENCHMARK(BM_ImportMdb)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The raw peer: the schema and INSERT statements mdbtools writes for SQLite,
// run by the sqlite3 shell in one transaction.
void BM_MdbExportIntoSqlite3(benchmark::State& state) {
  const vesk::db::mdb::MdbFile file(kFile, "CP1252");
  const fs::path db = Folder() / "peer.db";
  const std::string command = "(echo 'BEGIN;'; mdb-schema '" + kFile + "' sqlite; mdb-tables -1 '" + kFile +
                              "' | while IFS= read -r t; do mdb-export -I sqlite -b hex '" + kFile +
                              "' \"$t\"; done; echo 'COMMIT;') | sqlite3 '" + db.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveDatabase(db);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("mdb-export | sqlite3 failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * RowsOf(file));
}
BENCHMARK(BM_MdbExportIntoSqlite3)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
