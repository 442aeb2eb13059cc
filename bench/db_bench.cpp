// The cursor beside raw SQLite on the same file: one-value reads (what the
// typed getters do for every call: a count over 1000 rows and a lookup by
// key) and a walk over a 100,000-row result reading three fields per row.
// Targets: at most 2x the raw time for the reads, 1.1x for the walk.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.h"
#include "db/cursor/query.h"

namespace {

constexpr int kRows = 100000;
const char* const kCountSql = "select count(*) from big where id < 1000";
const char* const kLookupSql = "select amount from big where id = 500";
const char* const kWalkSql = "select id, name, amount from big";

// One database file for the whole run, filled once.
class BenchDatabase {
 public:
  BenchDatabase() {
    folder_ = std::filesystem::temp_directory_path() / ("vesk-db-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "bench.db").string();
    conn_ = std::make_unique<TADOConnection>("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_);
    conn_->Open();
    conn_->Execute("create table big (id integer primary key, name varchar(40), amount float)");
    conn_->BeginTrans();
    for (int i = 0; i < kRows; ++i) {
      const std::vector<Variant> row{Variant(i), Variant("Name number " + std::to_string(i)), Variant(i * 1.25)};
      conn_->Execute("insert into big values (?, ?, ?)", row);
    }
    conn_->CommitTrans();
    sqlite3_open_v2(path_.c_str(), &raw_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  ~BenchDatabase() {
    sqlite3_close_v2(raw_);
    conn_.reset();
    std::filesystem::remove_all(folder_);
  }

  TADOConnection& conn() { return *conn_; }
  sqlite3* raw() { return raw_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
  std::unique_ptr<TADOConnection> conn_;
  sqlite3* raw_ = nullptr;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

void BM_RawSingleValue(benchmark::State& state, const char* sql) {
  sqlite3* db = Db().raw();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    sqlite3_finalize(st);
  }
}
BENCHMARK_CAPTURE(BM_RawSingleValue, count, kCountSql);
BENCHMARK_CAPTURE(BM_RawSingleValue, lookup, kLookupSql);

// As a typed getter does it: a new read-only cursor, open, read, close.
void BM_CursorSingleValue(benchmark::State& state, const char* sql) {
  TADOConnection& conn = Db().conn();
  for (auto _ : state) {
    auto q = std::make_unique<TADOQuery>(&conn);
    q->SetLockType(TLockType::ltReadOnly);
    q->SetSQLText(sql);
    q->Open();
    benchmark::DoNotOptimize(q->Fields(0).AsFloat());
    q->Close();
  }
}
BENCHMARK_CAPTURE(BM_CursorSingleValue, count, kCountSql);
BENCHMARK_CAPTURE(BM_CursorSingleValue, lookup, kLookupSql);

void BM_RawWalk100k(benchmark::State& state) {
  sqlite3* db = Db().raw();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kWalkSql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
    }
    sqlite3_finalize(st);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawWalk100k)->Unit(benchmark::kMillisecond);

void BM_CursorWalk100k(benchmark::State& state) {
  TADOConnection& conn = Db().conn();
  for (auto _ : state) {
    TADOQuery q(&conn);
    q.SetLockType(TLockType::ltReadOnly);
    q.SetSQLText(kWalkSql);
    q.Open();
    TField& id = q.Fields(0);
    TField& name = q.Fields(1);
    TField& amount = q.Fields(2);
    for (; !q.Eof(); q.Next()) {
      benchmark::DoNotOptimize(id.AsInteger());
      std::string text = name.AsString();
      benchmark::DoNotOptimize(text);
      benchmark::DoNotOptimize(amount.AsFloat());
    }
    q.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CursorWalk100k)->Unit(benchmark::kMillisecond);

}  // namespace
