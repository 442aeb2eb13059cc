// Importing a 1,000,000-record KLADR-layout DBF table into a new embedded
// database table, by the two import paths, beside a raw sqlite3 bulk insert
// of the same (already decoded and trimmed) rows: one prepared statement, one
// transaction. Targets: the INSERT ... SELECT path within 2x of the raw
// insert, the row-by-row path within 5x; compare the rows per second.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/cursor/query.h"
#include "db/folder/dbf_table.h"
#include "db/sqlite/sqlite_driver.h"
#include "db/write_transaction.h"
#include "kladr_dbf.h"
#include "rtl/ansi_string.h"
#include "rtl/stream.h"
#include "store/dbf_bulk_copy.h"

namespace {

namespace fs = std::filesystem;
using vesk::bench::kFields;
using vesk::bench::kRecords;

constexpr const char* kCreate =
    "create table KLADR (NAME varchar(40), SOCR varchar(10), CODE varchar(13), [INDEX] varchar(6),"
    " GNINMB varchar(4), UNO varchar(4), OCATD varchar(11), STATUS varchar(1))";

class ImportData {
 public:
  ImportData() {
    folder_ = fs::temp_directory_path() / ("vesk-dbf-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "dbf");
    vesk::bench::WriteKladr(folder_ / "dbf");
    file_ = (folder_ / "dbf" / "KLADR.DBF").string();
  }
  ~ImportData() { fs::remove_all(folder_); }
  const std::string& file() const { return file_; }
  std::string Target() const { return (folder_ / "target.db").string(); }
  // The rows as texts, decoded and trimmed, for the raw insert.
  const std::vector<std::string>& Rows() {
    if (rows_.empty()) {
      vesk::db::DbfTable t(std::make_unique<TFileStream>(file_, TFileStream::fmOpenRead), file_,
                           vesk::rtl::CodePage::Cp866);
      std::vector<std::uint8_t> chunk;
      std::string scratch;
      t.ReadRecords(0, t.recordCount(), chunk);
      rows_.reserve(static_cast<std::size_t>(t.recordCount()) * std::size(kFields));
      for (std::uint32_t r = 0; r < t.recordCount(); ++r)
        for (const auto& f : t.fields())
          rows_.push_back(vesk::rtl::Trim(t.Value(f, chunk.data() + std::size_t{r} * t.recordLength(), r + 1, scratch).bytes));
    }
    return rows_;
  }

 private:
  fs::path folder_;
  std::string file_;
  std::vector<std::string> rows_;
};

ImportData& Data() {
  static ImportData data;
  return data;
}

// A new target database holding the empty table.
std::unique_ptr<TADOConnection> FreshTarget() {
  fs::remove(Data().Target());
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(Data().Target() + suffix);
  auto conn = std::make_unique<TADOConnection>("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Data().Target());
  conn->Open();
  conn->Execute(kCreate);
  return conn;
}

void Count(benchmark::State& state, TADOConnection& conn) {
  TADOQuery q(&conn);
  q.SetSQLText("select count(*) from KLADR");
  q.Open();
  if (q.Fields(0).AsInteger() != static_cast<int>(kRecords)) state.SkipWithError("wrong row count");
}

void BM_RawSqliteInsert(benchmark::State& state) {
  const auto& rows = Data().Rows();
  for (auto _ : state) {
    state.PauseTiming();
    FreshTarget().reset();
    sqlite3* db = nullptr;
    sqlite3_open(Data().Target().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "insert into KLADR values (?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (std::size_t i = 0; i < rows.size(); i += std::size(kFields)) {
      for (std::size_t f = 0; f < std::size(kFields); ++f)
        sqlite3_bind_text(st, static_cast<int>(f) + 1, rows[i + f].data(), static_cast<int>(rows[i + f].size()),
                          SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_ImportBySelect(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto conn = FreshTarget();
    state.ResumeTiming();
    vesk::db::WriteTransaction transaction(*conn);
    auto& sqlite = dynamic_cast<vesk::db::SqliteDriver&>(conn->driver());
    vesk::store::CopyDbfBySelect(sqlite.handle(), Data().file(), vesk::rtl::CodePage::Cp866, "KLADR", {});
    transaction.Commit();
    state.PauseTiming();
    Count(state, *conn);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_ImportRowByRow(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto conn = FreshTarget();
    state.ResumeTiming();
    vesk::store::CopyDbfByRows(Data().file(), vesk::rtl::CodePage::Cp866, *conn,
                               "insert into KLADR ([NAME],[SOCR],[CODE],[INDEX],[GNINMB],[UNO],[OCATD],[STATUS])"
                               "values(?,?,?,?,?,?,?,?)",
                               {});
    state.PauseTiming();
    Count(state, *conn);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ImportBySelect)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ImportRowByRow)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
