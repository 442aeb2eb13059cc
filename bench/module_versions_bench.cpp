// Internal_GetActualModuleId with 1,000 modules registered (target: at most
// 0.3 ms a lookup), through the API object on an embedded database file: the
// four candidate queries, the version choice and the recorded choice (one
// write transaction). Two shapes: 1,000 modules spread over 100 products
// (ten versions each), and 1,000 versions of one product and partner, all
// valid at the date, so that every row is a candidate. Real time, since the
// commit of the recorded choice waits for the disk. The raw peer makes the
// same choice with the engine's API alone: the candidates' ids and versions
// read by a statement prepared once and the recorded choice read back.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <string>

#include "api/Tvesk_api.h"
#include "bench_support.h"
#include "calc/version_compare.h"
#include "db/write_transaction.h"
#include "rtl/date_time.h"

namespace {

// Products 1..100 with ten versions each (partner 5 closed, general open);
// product 500 with 1,000 versions of partner 5.
void FillModules(vesk::bench::BenchApi& bench) {
  vesk_api_032& api = bench.api();
  bench.Exec("create table _vesk_moduli_ (id integer, id_produkta integer, id_partnera integer, versiya varchar(50), "
             "versiya_meta_data varchar(50), vr_zhizni_s datetime, vr_zhizni_po datetime, deleted bit)");
  bench.Exec("create table _vesk_last_used_modules_ (id_product integer, id_partner integer, id_module integer)");
  int err = 0;
  const std::string from = api.Internal_Convert_Date_To_SQL(err, "01.01.2019", false);
  const std::string to = api.Internal_Convert_Date_To_SQL(err, "31.12.2030", false);
  vesk::db::WriteTransaction transaction(*api.dbGetConnection(err));
  int id = 0;
  for (int product = 1; product <= 100; ++product)
    for (int v = 0; v < 10; ++v)
      bench.Exec("insert into _vesk_moduli_ values (" + std::to_string(++id) + "," + std::to_string(product) + "," +
                 (v % 2 ? "5" : "0") + ",'1." + std::to_string(v) + "',''," + from + "," + (v % 2 ? to : "NULL") +
                 ",0)");
  for (int v = 0; v < 1000; ++v)
    bench.Exec("insert into _vesk_moduli_ values (" + std::to_string(++id) + ",500,5,'2." + std::to_string(v) +
               "',''," + from + "," + to + ",0)");
  transaction.Commit();
}

vesk::bench::BenchApi& Bench() {
  static vesk::bench::BenchApi& bench = []() -> vesk::bench::BenchApi& {
    static vesk::bench::BenchApi made("module-bench");
    FillModules(made);
    return made;
  }();
  return bench;
}

void Lookup(benchmark::State& state, long product, int want) {
  auto& bench = Bench();
  const TDateTime date = vesk::rtl::EncodeDate(2024, 6, 1);
  for (auto _ : state) {
    int err = 0;
    const int id = bench.api().Internal_GetActualModuleId(err, product, 5L, date);
    if (err != 0 || id != want) {
      state.SkipWithError(("unexpected module " + std::to_string(id)).c_str());
      break;
    }
  }
}

void BM_ActualModule_1000Over100Products(benchmark::State& state) { Lookup(state, 42, 42 * 10); }
void BM_ActualModule_1000VersionsOfOneProduct(benchmark::State& state) { Lookup(state, 500, 2000); }

void BM_ActualModule_1000VersionsOfOneProduct_Raw(benchmark::State& state) {
  auto& bench = Bench();
  vesk::bench::RawDatabase raw(bench.DatabasePath());
  sqlite3_stmt* candidates = nullptr;
  sqlite3_stmt* recorded = nullptr;
  sqlite3_prepare_v3(raw.db(),
                     "select id, versiya from _vesk_moduli_ where id_produkta=?1 and deleted=0 and vr_zhizni_s<=?2 "
                     "and vr_zhizni_po>=?2 and id_partnera=?3",
                     -1, SQLITE_PREPARE_PERSISTENT, &candidates, nullptr);
  sqlite3_prepare_v3(raw.db(), "select id_module from _vesk_last_used_modules_ where id_product=?1 and id_partner=?2",
                     -1, SQLITE_PREPARE_PERSISTENT, &recorded, nullptr);
  const double date = vesk::rtl::EncodeDate(2024, 6, 1).Value();
  for (auto _ : state) {
    sqlite3_bind_int64(candidates, 1, 500);
    sqlite3_bind_double(candidates, 2, date);
    sqlite3_bind_int64(candidates, 3, 5);
    int choice = 0;
    std::string best;
    while (sqlite3_step(candidates) == SQLITE_ROW) {
      const std::string version(reinterpret_cast<const char*>(sqlite3_column_text(candidates, 1)),
                                static_cast<std::size_t>(sqlite3_column_bytes(candidates, 1)));
      const int id = sqlite3_column_int(candidates, 0);
      const int order = choice == 0 ? -1 : vesk::calc::CompareVersions(best, version);
      if (order > 0) continue;
      if (order < 0 || id > choice) choice = id;
      best = version;
    }
    sqlite3_reset(candidates);
    sqlite3_bind_int64(recorded, 1, 500);
    sqlite3_bind_int64(recorded, 2, 5);
    benchmark::DoNotOptimize(sqlite3_step(recorded) == SQLITE_ROW ? sqlite3_column_int(recorded, 0) : 0);
    sqlite3_reset(recorded);
    if (choice != 2000) {
      state.SkipWithError(("unexpected module " + std::to_string(choice)).c_str());
      break;
    }
  }
  sqlite3_finalize(candidates);
  sqlite3_finalize(recorded);
}

}  // namespace

BENCHMARK(BM_ActualModule_1000Over100Products)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ActualModule_1000VersionsOfOneProduct)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ActualModule_1000VersionsOfOneProduct_Raw)->Unit(benchmark::kMicrosecond)->UseRealTime();
