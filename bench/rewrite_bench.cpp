// Rewriting a statement of about 2 KB for a module whose metadata version
// registers 200 dictionary tables (each gets the version's suffix wherever it
// is named). Target: at most 50 microseconds per statement.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "bench_support.h"

namespace {

// Each of the 200 names gets a row in _vesk_meta_data_tables_ marked as a dictionary, so the
// rewrite has 200 candidates to look for.
constexpr int kDictionaries = 200;
// Id of the single metadata row. Dictionary rows point at it, and the check below expects the
// suffix "_12".
constexpr int kMetaData = 12;

// The 1000 offset keeps every name four digits long (sprav_tarif_1000 to sprav_tarif_1199), so no
// registered name is a prefix of another.
std::string DictionaryName(int i) { return std::string("sprav_tarif_").append(std::to_string(1000 + i)); }

// A top-level object that made the metadata, and the module's object (a
// child, which finds its metadata version at construction).
class RewriteBench {
 public:
  // All tables and rows must exist before module_ is built at the end of the constructor.
  RewriteBench() : parent_("rewrite-bench") {
    parent_.Exec("create table _vesk_meta_data_ (id integer, versiya varchar(50), id_product integer, deleted bit)");
    parent_.Exec("create table _vesk_moduli_ (id integer, id_produkta integer, id_partnera integer, "
                 "versiya varchar(50), versiya_meta_data varchar(50), deleted bit)");
    parent_.Exec("create table _vesk_meta_data_tables_ (id integer, id_meta_data integer, table_name varchar(255), "
                 "meta_table_name varchar(255), is_spravochnik bit, calc_id_field_name varchar(255), deleted bit)");
    parent_.Exec("create table _vesk_meta_data_columns_ (id integer, id_table integer, column_name varchar(255), "
                 "meta_column_name varchar(255), is_on_main_grid bit, main_grid_width integer, deleted bit)");
    parent_.Exec("insert into _vesk_meta_data_ values (" + std::to_string(kMetaData) + ", '1.0', 3, 0)");
    // Its id 100 is the same id passed to the module object below, with product 3 and metadata
    // version '1.0' matching the row above.
    parent_.Exec("insert into _vesk_moduli_ values (100, 3, 1, '1.0', '1.0', 0)");
    for (int i = 0; i < kDictionaries; ++i)
      parent_.Exec("insert into _vesk_meta_data_tables_ values (" + std::to_string(i + 1) + ", " +
                   std::to_string(kMetaData) + ", '" + DictionaryName(i) + "', '', 1, '', 0)");
    module_ = std::make_unique<vesk_api_032>(100, &parent_.api(), false, HostCallback(), nullptr, nullptr);
  }
  ~RewriteBench() { module_.reset(); }

  vesk_api_032& module() { return *module_; }

 private:
  vesk::bench::BenchApi parent_;
  std::unique_ptr<vesk_api_032> module_;
};

// A calculation's select: its own tables and a dozen dictionaries, joined.
std::string Statement() {
  std::string sql = "select c.id, c.date_add, c.summa_premii, c.summa_strahovaya";
  std::string from = " from _vesk_calcs_ c";
  // Joins are added until select plus from reach 1900 characters; the where and order clause then
  // brings the statement to about 2 KB.
  for (int i = 0; sql.size() + from.size() < 1900; ++i) {
    const std::string n = std::to_string(i);
    const std::string alias = std::string("t").append(n);
    // Even steps name a registered dictionary (i=2 gives 34, so sprav_tarif_1034); odd steps name
    // calc_data_ tables that are not registered. i=0 gives sprav_tarif_1000, which the check
    // relies on.
    const std::string table = i % 2 == 0 ? DictionaryName(i * 17 % kDictionaries) : std::string("calc_data_").append(n);
    sql.append(", ").append(alias).append(".koefficient as k").append(n).append(", ").append(alias).append(".[name]");
    from.append(" left join ").append(table).append(" ").append(alias).append(" on ").append(alias).append(".id=c.id_").append(n);
  }
  return sql + from + " where c.deleted=0 and c.date_add>=DateValue('01.01.2024') order by c.id";
}

void BM_RewriteStatement(benchmark::State& state) {
  // Static, so the database and module are set up once for all runs.
  static RewriteBench bench;
  const std::string statement = Statement();
  // One untimed rewrite checks that t0's table became sprav_tarif_1000_12. Otherwise the timing
  // would measure a rewrite that changed nothing.
  const std::string rewritten = bench.module().dbReplaseSpravochnikTablesInString(statement);
  if (rewritten.find(DictionaryName(0) + "_" + std::to_string(kMetaData)) == std::string::npos)
    throw std::runtime_error("no dictionary was rewritten: " + rewritten);
  for (auto _ : state) benchmark::DoNotOptimize(bench.module().dbReplaseSpravochnikTablesInString(statement));
  state.SetLabel(std::to_string(statement.size()) + " bytes, " + std::to_string(kDictionaries) + " dictionaries");
}
BENCHMARK(BM_RewriteStatement)->Unit(benchmark::kMicrosecond);

}  // namespace
