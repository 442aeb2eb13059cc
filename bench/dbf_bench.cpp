// Reading a 1,000,000-record DBF table of KLADR's layout (CP866 names)
// through a cursor: open, then walk every record reading every field, beside
// the same rows in a native SQLite table read the same way. Target: at least
// 500,000 records per second from the DBF table; the ratio to SQLite is
// reported by comparing the two benchmarks' records per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "kladr_dbf.h"

namespace {

namespace fs = std::filesystem;
using vesk::bench::kFields;
using vesk::bench::kRecords;
using vesk::bench::WriteKladr;

class BenchData {
 public:
  BenchData() {
    folder_ = fs::temp_directory_path() / ("vesk-dbf-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "dbf");
    WriteKladr(folder_ / "dbf");
    dbf_ = std::make_unique<TADOConnection>(
        vesk::db::BuildConnection("DBF", "", "Admin", "", (folder_ / "dbf").string()).connection_string);
    dbf_->Open();
  }
  ~BenchData() {
    dbf_.reset();
    sqlite_.reset();
    fs::remove_all(folder_);
  }
  TADOConnection& dbf() { return *dbf_; }
  // The same rows in a native table, copied through cursors at first use.
  TADOConnection& sqlite() {
    if (!sqlite_) {
      sqlite_ = std::make_unique<TADOConnection>("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                                 (folder_ / "kladr.db").string());
      sqlite_->Open();
      sqlite_->Execute("create table KLADR (NAME varchar(40), SOCR varchar(10), CODE varchar(13),"
                       " [INDEX] varchar(6), GNINMB varchar(4), UNO varchar(4), OCATD varchar(11), STATUS varchar(1))");
      Copy();
    }
    return *sqlite_;
  }

 private:
  void Copy() {
    TADOQuery source(dbf_.get());
    source.SetSQLText("select * from KLADR");
    source.Open();
    sqlite_->BeginTrans();
    std::vector<Variant> row(std::size(kFields));
    for (; !source.Eof(); source.Next()) {
      for (int i = 0; i < source.FieldCount(); ++i) row[static_cast<std::size_t>(i)] = Variant(source.Fields(i).AsString());
      sqlite_->Execute("insert into KLADR values (?, ?, ?, ?, ?, ?, ?, ?)", row);
    }
    sqlite_->CommitTrans();
  }

  fs::path folder_;
  std::unique_ptr<TADOConnection> dbf_;
  std::unique_ptr<TADOConnection> sqlite_;
};

BenchData& Data() {
  static BenchData data;
  return data;
}

// Open a cursor on the whole table and read every field of every record.
void ReadAll(benchmark::State& state, TADOConnection& conn) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    TADOQuery q(&conn);
    q.SetLockType(TLockType::ltReadOnly);
    q.SetSQLText("select * from KLADR");
    q.Open();
    for (; !q.Eof(); q.Next())
      for (int i = 0; i < q.FieldCount(); ++i) bytes += q.Fields(i).AsString().size();
    if (q.RecordCount() != static_cast<int>(kRecords)) state.SkipWithError("wrong record count");
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_DbfCursor(benchmark::State& state) { ReadAll(state, Data().dbf()); }
void BM_SqliteCursor(benchmark::State& state) { ReadAll(state, Data().sqlite()); }

BENCHMARK(BM_DbfCursor)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SqliteCursor)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
