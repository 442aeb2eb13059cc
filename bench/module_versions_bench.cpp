// Internal_GetActualModuleId with 1,000 modules registered (target: at most
// 1 ms a lookup), through the API object on an embedded database file: the
// four candidate queries, the version choice and the recorded choice (one
// write transaction). Two shapes: 1,000 modules spread over 100 products
// (ten versions each), and 1,000 versions of one product and partner, all
// valid at the date, so that every row is a candidate. Real time, since the
// commit of the recorded choice waits for the disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "db/write_transaction.h"
#include "rtl/date_time.h"

namespace {

class BenchApi {
 public:
  BenchApi() {
    folder_ = std::filesystem::temp_directory_path() / ("vesk-module-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "system");
    ::setenv("VESK_APP_DIR", folder_.c_str(), 1);
    api_ = std::make_unique<vesk_api_032>(1, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = 0;
    api_->BuildConnectionString(err, "Access", "", "", "", "bench.db");
    api_->dbConnect(err);
    Check(err);
    Exec("create table _vesk_moduli_ (id integer, id_produkta integer, id_partnera integer, versiya varchar(50), "
         "versiya_meta_data varchar(50), vr_zhizni_s datetime, vr_zhizni_po datetime, deleted bit)");
    Exec("create table _vesk_last_used_modules_ (id_product integer, id_partner integer, id_module integer)");
    const std::string from = api_->Internal_Convert_Date_To_SQL(err, "01.01.2019", false);
    const std::string to = api_->Internal_Convert_Date_To_SQL(err, "31.12.2030", false);
    vesk::db::WriteTransaction transaction(*api_->dbGetConnection(err));
    // Products 1..100 with ten versions each (partner 5 closed, general open);
    // product 500 with 1,000 versions of partner 5.
    int id = 0;
    for (int product = 1; product <= 100; ++product)
      for (int v = 0; v < 10; ++v)
        Exec("insert into _vesk_moduli_ values (" + std::to_string(++id) + "," + std::to_string(product) + "," +
             (v % 2 ? "5" : "0") + ",'1." + std::to_string(v) + "',''," + from + "," + (v % 2 ? to : "NULL") + ",0)");
    for (int v = 0; v < 1000; ++v)
      Exec("insert into _vesk_moduli_ values (" + std::to_string(++id) + ",500,5,'2." + std::to_string(v) + "',''," +
           from + "," + to + ",0)");
    transaction.Commit();
  }
  ~BenchApi() {
    api_.reset();
    std::filesystem::remove_all(folder_);
  }
  vesk_api_032& api() { return *api_; }
  void Check(int err) {
    if (err != 0) throw std::runtime_error(api_->LastMessage());
  }
  void Exec(const std::string& sql) {
    int err = 0;
    api_->dbExecuteQuery(err, sql);
    Check(err);
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<vesk_api_032> api_;
};

BenchApi& Bench() {
  static BenchApi bench;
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
