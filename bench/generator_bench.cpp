// Generator numbers from one API object on an embedded database file, beside
// the floor the engine sets: a raw sqlite3 loop of one-row BEGIN IMMEDIATE;
// UPDATE; COMMIT transactions on the same file, with the same journal mode and
// synchronous setting (the labels show both). Goal: at least 0.8x the raw
// rate. Real time, since every commit waits for the disk; run both
// interleaved (--benchmark_enable_random_interleaving) on a busy machine.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_support.h"

namespace {

using vesk::bench::BenchApi;
using vesk::bench::RawDatabase;

BenchApi& Bench() {
  static BenchApi bench("generator-bench");
  return bench;
}

void BM_GenerateId(benchmark::State& state) {
  auto& b = Bench();
  int err = 0;
  b.api().dbGenerateId(err, "bench");  // the table and the row exist before the timing
  b.Check(err);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.api().dbGenerateId(err, "bench"));
    b.Check(err);
  }
  state.SetLabel(RawDatabase(b.DatabasePath()).Durability());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateId)->UseRealTime();

void BM_RawSqliteImmediateUpdate(benchmark::State& state) {
  RawDatabase raw(Bench().DatabasePath());
  raw.Exec("create table if not exists raw_counter (name varchar(127), value integer)");
  raw.Exec("delete from raw_counter");
  raw.Exec("insert into raw_counter values ('raw', 0)");
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(raw.db(), "update raw_counter set value=value+1 where name='raw'", -1, &update, nullptr);
  for (auto _ : state) {
    raw.Exec("BEGIN IMMEDIATE");
    if (sqlite3_step(update) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(raw.db()));
    sqlite3_reset(update);
    raw.Exec("COMMIT");
  }
  sqlite3_finalize(update);
  state.SetLabel(raw.Durability());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqliteImmediateUpdate)->UseRealTime();

}  // namespace
