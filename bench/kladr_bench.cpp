// KLADR lookups on full-size data: about 200,000 KLADR, 1,200,000 STREET and
// 2,400,000 DOMA rows in the published layout (CP866 DBF files), imported
// through the library as the global dictionary "КЛАДР" beside the real
// SOCRBASE and ALTNAMES. Each lookup runs beside a raw sqlite3 query on the
// same file that returns the same rows through the same index (prepared once,
// values bound); the regions have no raw counterpart (their index is partial
// on the library's own LIKE function). Targets: at most 1.3x the raw query; a filtered list, as the
// address form asks on each keystroke, under 20 ms. The data: kladr_full_data.h.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "bench_support.h"
#include "kladr_full_data.h"

namespace {

using namespace vesk::bench::kladr_data;

// A raw statement prepared once; Rows() binds the texts and copies every
// column of every row out, as a client-side cursor does.
class RawQuery {
 public:
  explicit RawQuery(const char* sql) {
    if (sqlite3_prepare_v3(Data().raw(), sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(Data().raw()));
  }
  ~RawQuery() { sqlite3_finalize(st_); }
  std::size_t Rows(std::initializer_list<std::string_view> values) {
    int i = 0;
    for (std::string_view v : values)
      sqlite3_bind_text(st_, ++i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    rows_.clear();
    while (sqlite3_step(st_) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st_); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
        rows_.emplace_back(text != nullptr ? text : "");
      }
    sqlite3_reset(st_);
    return rows_.size() / static_cast<std::size_t>(std::max(1, sqlite3_column_count(st_)));
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  std::vector<std::string> rows_;
};

// The library's list of `code` at `level`, with its abbreviations; `filter` as typed.
void List(benchmark::State& state, const std::vector<std::string>& codes, int level, const std::string& filter,
          std::size_t atLeast) {
  auto& api = Data().api();
  std::size_t i = 0, rows = 0;
  for (auto _ : state) {
    TStringList names, found;
    int err = 0;
    api.KLADR_Get_Lists(err, &names, &found, codes[i++ % codes.size()], level, true, filter);
    if (err != 0 || static_cast<std::size_t>(names.Count()) < atLeast) {
      state.SkipWithError(("list failed: " + api.LastMessage()).c_str());
      break;
    }
    rows += static_cast<std::size_t>(names.Count());
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

std::vector<std::string> Regions() {
  std::vector<std::string> codes;
  for (int r = 1; r <= kRegions; r += 4) codes.push_back(Region(r).substr(0, 2));
  return codes;
}
std::vector<std::string> Cities() {
  std::vector<std::string> codes;
  for (int r = 1; r <= kRegions; r += 4) codes.push_back(City(r, 1));
  return codes;
}
std::vector<std::string> Streets() {
  std::vector<std::string> codes;
  for (int r = 1; r <= kRegions; r += 4) codes.push_back(CityStreet(r, 1, r * 13 % kCityStreets + 1));
  return codes;
}

// The raw query with each code in turn bound to ?1; `rows` rows expected.
void Raw(benchmark::State& state, const char* sql, const std::vector<std::string>& codes, std::size_t rows) {
  RawQuery q(sql);
  std::size_t i = 0;
  for (auto _ : state)
    if (q.Rows({codes[i++ % codes.size()]}) != rows) state.SkipWithError("wrong row count");
}

// Children of a region: its 40 districts.
void BM_RegionChildren(benchmark::State& state) { List(state, Regions(), 1, "", kDistricts + 1); }
void BM_RegionChildren_Raw(benchmark::State& state) {
  Raw(state,
      "SELECT * FROM KLADR WHERE CODE >= ?1 AND CODE < ?1 || 'z' AND CODE GLOB ?1 || '???00000000' "
      "AND CODE <> ?1 || '00000000000' ORDER BY NAME",
      Regions(), kDistricts);
}

// Children of a city: its 1,350 streets (with every actuality).
void BM_CityStreets(benchmark::State& state) { List(state, Cities(), 4, "", kCityStreets + 1); }
void BM_CityStreets_Raw(benchmark::State& state) {
  RawQuery q("SELECT * FROM STREET WHERE CODE >= ?1 AND CODE < ?1 || 'z' AND CODE <> ?2 ORDER BY NAME");
  const auto codes = Cities();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& city = codes[i++ % codes.size()];
    if (q.Rows({city.substr(0, 11), city}) != kCityStreets) state.SkipWithError("wrong row count");
  }
}

// A street's houses: KLADR_Get_Dom_Code for a house found in an odd range of
// the street's second DOMA row, beside the raw query of those rows.
void BM_HouseInRange(benchmark::State& state) {
  auto& api = Data().api();
  const auto codes = Streets();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& street = codes[i++ % codes.size()];
    int err = 0;
    const std::string code = api.KLADR_Get_Dom_Code(err, street, "55");
    if (err != 0 || code != street.substr(0, 15) + "0002") {
      state.SkipWithError(("house not found: " + api.LastMessage()).c_str());
      break;
    }
  }
}
void BM_HouseInRange_Raw(benchmark::State& state) {
  Raw(state,
      "SELECT CODE, NAME, [INDEX] FROM DOMA WHERE CODE >= ?1 AND CODE < ?1 || 'z' "
      "ORDER BY CODE DESC, [INDEX] DESC",
      Streets(), 2);
}

void BM_Name(benchmark::State& state) {
  auto& api = Data().api();
  const auto codes = Cities();
  std::size_t i = 0;
  for (auto _ : state) {
    int err = 0;
    const std::string name = api.KLADR_Get_Name(err, codes[i++ % codes.size()], 3);
    if (err != 0 || name.empty() || name == "Нет") {
      state.SkipWithError(("no name: " + api.LastMessage()).c_str());
      break;
    }
  }
}
void BM_Name_Raw(benchmark::State& state) { Raw(state, "SELECT [NAME] FROM KLADR WHERE CODE = ?1", Cities(), 1); }

// Filtered lists, as the address form refreshes a level on each keystroke.
// The regions' codes share no beginning: their list reads the partial index
// of the regions the import makes on the embedded database.
void BM_Keystroke_Regions(benchmark::State& state) { List(state, {""}, 0, "Мо", 2); }
void BM_Regions(benchmark::State& state) { List(state, {""}, 0, "", kRegions + 1); }
void BM_Keystroke_CityStreets(benchmark::State& state) { List(state, Cities(), 4, "Ле", 2); }
void BM_Keystroke_DistrictSettlements(benchmark::State& state) {
  std::vector<std::string> codes;
  for (int r = 1; r <= kRegions; r += 4) codes.push_back(District(r, r % kDistricts + 1));
  List(state, codes, 3, "С", 1);
}

}  // namespace

BENCHMARK(BM_RegionChildren)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionChildren_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityStreets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityStreets_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseInRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseInRange_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Name)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Name_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Keystroke_Regions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_CityStreets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_DistrictSettlements)->Unit(benchmark::kMillisecond);
