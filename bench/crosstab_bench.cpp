// A crosstab (TRANSFORM Sum ... PIVOT Month) over 100,000 rows with 12 pivot
// values and 50 groups, through the library (translation, the pivot's values
// as the data version left them, the generated query, every value read)
// beside the same result hand-written in SQLite alone: GROUP BY with one
// CASE column per month, on the same file. Target: at most 2x.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "db/connection.h"
#include "db/cursor/result_set.h"
#include "db/sqlite/sqlite_jet_functions.h"

namespace {

constexpr int kRows = 100000;
const char* const kTransform =
    "TRANSFORM Sum(amount) SELECT region FROM sales GROUP BY region PIVOT Month(d)";

// The hand-written query with `month` giving the OLE date's month: SQLite's
// own strftime (day 0 is 1899-12-30), or the same Month function the
// library registers, so only the crosstab's own work differs.
std::string HandWritten(const std::string& month) {
  std::string sql = "SELECT region";
  for (int m = 1; m <= 12; ++m)
    sql += ", sum(CASE WHEN " + month + " = " + std::to_string(m) + " THEN amount END) AS m" + std::to_string(m);
  return sql + " FROM sales GROUP BY region";
}

// The sales table through an API object's connection, and the same file
// opened with SQLite alone (with the library's functions) for the raw peer.
class BenchDatabase {
 public:
  BenchDatabase() : bench_("crosstab-bench") {
    int err = 0;
    conn_ = bench_.api().dbGetConnection(err);
    bench_.Check(err);
    conn_->Execute("create table sales (id counter primary key, region text(20), d datetime, amount currency)");
    conn_->BeginTrans();
    for (int i = 0; i < kRows; ++i) {
      // 2023 is OLE day 44927 onwards: every day of the year, 50 regions.
      const std::vector<Variant> row{Variant("Region " + std::to_string(i % 50)), Variant(44927.0 + i % 365),
                                     Variant((i % 1000) * 0.25)};
      conn_->Execute("insert into sales (region, d, amount) values (?, ?, ?)", row);
    }
    conn_->CommitTrans();
    raw_ = std::make_unique<vesk::bench::RawDatabase>(bench_.DatabasePath());
    vesk::db::RegisterJetFunctions(raw_->db());  // the text column's collation, Month
  }
  TADOConnection& conn() { return *conn_; }
  sqlite3* raw() { return raw_->db(); }

 private:
  vesk::bench::BenchApi bench_;
  TADOConnection* conn_ = nullptr;
  std::unique_ptr<vesk::bench::RawDatabase> raw_;
};

BenchDatabase& Db() {
  static BenchDatabase db;
  return db;
}

void BM_RawGroupByCase(benchmark::State& state, const char* month) {
  sqlite3* db = Db().raw();
  const std::string sql = HandWritten(month);
  int rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < 13; ++i) benchmark::DoNotOptimize(sqlite3_column_value(st, i));
    }
    sqlite3_finalize(st);
  }
  state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_RawGroupByCase, strftime, "CAST(strftime('%m', d + 2415018.5) AS INTEGER)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawGroupByCase, jet_month, "jet_month(d)")->Unit(benchmark::kMillisecond);

void BM_JetCrosstab(benchmark::State& state) {
  vesk::db::Driver& driver = Db().conn().driver();
  vesk::db::ResultSet rs;
  for (auto _ : state) driver.Prepare(kTransform)->FetchAll(rs);
  state.counters["rows"] = static_cast<double>(rs.RowCount());
  state.counters["columns"] = static_cast<double>(rs.columns.size());
}
BENCHMARK(BM_JetCrosstab)->Unit(benchmark::kMillisecond);

}  // namespace
