// Internal_GetActualModuleId with 1,000 modules registered (target: at most
// 1 ms a lookup), through the API object on an embedded database file: the
// four candidate queries, the version choice and the recorded choice (one
// write transaction). Two shapes: 1,000 modules spread over 100 products
// (ten versions each), and 1,000 versions of one product and partner, all
// valid at the date, so that every row is a candidate. Real time, since the
// commit of the recorded choice waits for the disk.

#include <benchmark/benchmark.h>

#include <string>

#include "api/Tvesk_api.h"
#include "bench_support.h"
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

}  // namespace

BENCHMARK(BM_ActualModule_1000Over100Products)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ActualModule_1000VersionsOfOneProduct)->Unit(benchmark::kMicrosecond)->UseRealTime();
