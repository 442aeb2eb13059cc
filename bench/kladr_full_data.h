/*
 * Generates a synthetic KLADR tree, writes it as three DBF files, imports them once into a cached
 * database and gives every benchmark the same KladrData. Data() builds the object on first call.
 * The constructor generates the data only when the "complete" marker is missing, then calls
 * KLADR_Init and opens a second, raw SQLite connection to the same file. Generate writes the DBFs,
 * runs the host schema, loads the test folder before the generated one, deletes the DBFs and
 * writes the marker last, so an interrupted run starts over.
 */
#pragma once

// Full-size KLADR data for the benchmarks: about 200,000 KLADR, 1,200,000
// STREET and 2,400,000 DOMA rows in the published layout (CP866 DBF files),
// imported through the library as the global dictionary "КЛАДР" beside the
// real SOCRBASE and ALTNAMES of the test data. The database is kept in the
// temporary folder (vesk-kladr-bench-<version>) and reused by later runs;
// delete it to generate anew. Needs VESK_SOURCE_DIR.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "api/Tvesk_api.h"
#include "bench_support.h"
#include "db/sqlite/sqlite_jet_collation.h"
#include "kladr_dbf.h"

namespace vesk::bench::kladr_data {

// Each region gives 1 + 2 + 40 + 40*57 = 2,323 KLADR rows, or 197,455 in all. It also gives 2*1350
// + 2280*5 = 14,100 streets, so there are 1,198,500 STREET rows and 2,397,000 DOMA rows.
inline constexpr int kRegions = 85;
inline constexpr int kDistricts = 40;           // per region
inline constexpr int kSettlements = 57;         // per district
inline constexpr int kCities = 2;               // per region, outside the districts
inline constexpr int kCityStreets = 1350;       // per city
inline constexpr int kSettlementStreets = 5;    // per settlement
// DOMA: two rows per street.

inline const char* const kStarts[] = {"Лен", "Мир", "Сад", "Лес", "Пол", "Кир", "Гор", "Зар", "Дуб", "Бер",
                               "Сос", "Лип", "Реч", "Озер", "Луг", "Нов", "Стар", "Крас", "Бел", "Чер",
                               "Зел", "Сол", "Ок", "Вол", "Мос", "Тул", "Ёл", "Юж", "Сев", "Вос"};
inline const char* const kEnds[] = {"ина", "ная", "овая", "ово", "ино", "ское", "ка", "ки", "ая", "ец",
                             "ск", "ань", "ы", "ье", "ное", "цы", "ево", "ищи", "ник", "ики"};

// Picks the start from h % 30 and the ending from (h / 97) % 20, so there are only 600 names and
// they repeat. For n = 1, h = 2654435761 gives start 1 and ending 17, which makes "Мирищи".
inline std::string Name(std::uint64_t n) {
  const std::uint64_t h = n * 2654435761u;
  return std::string(kStarts[h % std::size(kStarts)]) + kEnds[(h / 97) % std::size(kEnds)];
}

inline std::string Digits(int value, int width) {
  std::string s = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// Codes of the generated objects the benchmarks ask for.
inline std::string Region(int r) { return Digits(r, 2) + "00000000000"; }
// Codes have 13 characters: region 2, district 3, city 3, settlement 3, then "00". City(5, 2) is
// "0500000200000" and District(5, 3) is "0500300000000".
inline std::string City(int r, int c) { return Digits(r, 2) + "000" + Digits(c, 3) + "00000"; }
inline std::string District(int r, int d) { return Digits(r, 2) + Digits(d, 3) + "00000000"; }
inline std::string CityStreet(int r, int c, int u) { return City(r, c).substr(0, 11) + Digits(u, 4) + "00"; }

// Each writer puts its row count into its header only when it is destroyed at the end of this
// function, so the files are complete only after this function returns.
inline void WriteTables(const std::filesystem::path& folder) {
  vesk::bench::DbfWriter kladr(folder / "KLADR.DBF", kFields);
  vesk::bench::DbfWriter street(folder / "STREET.DBF", kStreetFields);
  vesk::bench::DbfWriter doma(folder / "DOMA.DBF", kDomaFields);
  std::uint64_t n = 0;
  // A street code is the 11-character parent, a 4-digit number and "00", 17 characters in all. Its
  // two DOMA codes end in 0001 and 0002 instead, 19 characters. Every seventh street is a "пер".
  const auto streets = [&](const std::string& parent11, int count, const std::string& index) {
    for (int u = 1; u <= count; ++u) {
      const std::string code15 = parent11 + Digits(u, 4);
      street.Row({Name(++n), u % 7 ? "ул" : "пер", code15 + "00", index, "7700", "", "45000000000"});
      doma.Row({"Н(1-39),Ч(2-40)", "", "ДОМ", code15 + "0001", index, "7700", "", "45000000000"});
      doma.Row({"41,43,45А,47/2,Ч(42-60),Н(49-71)", "", "ДОМ", code15 + "0002", index, "7700", "", "45000000000"});
    }
  };
  for (int r = 1; r <= kRegions; ++r) {
    const std::string index = std::to_string(100000 + r * 1000);
    kladr.Row({r == 77 ? "Москва" : Name(r) + "ская", r == 77 ? "г" : "обл", Region(r), "", "7700", "", "45000000000",
               "0"});
    for (int c = 1; c <= kCities; ++c) {
      kladr.Row({Name(++n), "г", City(r, c), index, "7700", "", "45000000000", "0"});
      streets(City(r, c).substr(0, 11), kCityStreets, index);
    }
    for (int d = 1; d <= kDistricts; ++d) {
      kladr.Row({Name(++n) + "ский", "р-н", District(r, d), "", "7700", "", "45000000000", "0"});
      for (int p = 1; p <= kSettlements; ++p) {
        // Region 5, district 3, settlement 12 gives "05003000012". The "000" is the empty city
        // part.
        const std::string code11 = Digits(r, 2) + Digits(d, 3) + "000" + Digits(p, 3);
        kladr.Row({Name(++n), p % 3 ? "д" : "с", code11 + "00", "", "7700", "", "45000000000", "0"});
        streets(code11, kSettlementStreets, "");
      }
    }
  }
}

inline std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(VESK_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cached database: generated, imported and marked complete on first use.
class KladrData {
 public:
  // If the marker is missing, any leftover folder is deleted before BenchApi opens the database
  // there.
  KladrData() : folder_(std::filesystem::temp_directory_path() / "vesk-kladr-bench-1") {
    const bool ready = std::filesystem::exists(folder_ / "complete");
    if (!ready) std::filesystem::remove_all(folder_);
    bench_ = std::make_unique<BenchApi>(folder_, true);
    if (!ready) Generate();
    int err = 0;
    bench_->api().KLADR_Init(err, "КЛАДР");
    bench_->Check(err);
    raw_ = std::make_unique<RawDatabase>(bench_->DatabasePath());
    vesk::db::RegisterJetCollation(raw_->db());
  }

  vesk_api_032& api() { return bench_->api(); }
  sqlite3* raw() { return raw_->db(); }

 private:
  void Generate() {
    std::filesystem::create_directories(folder_ / "dbf");
    WriteTables(folder_ / "dbf");
    int err = 0;
    bench_->api().dbExecuteQueryGO(err, SourceFile("sql/host_schema.sql"));
    bench_->Check(err);
    for (const std::string& dbf : {std::string(VESK_SOURCE_DIR) + "/tests/data/kladr", (folder_ / "dbf").string()}) {
      bench_->api().Internal_Load_Dics_From_DBF(err, dbf, "", "", "КЛАДР", false);
      bench_->Check(err);
    }
    std::filesystem::remove_all(folder_ / "dbf");
    // The marker is written last, so a failure in any earlier step leaves no marker and the next
    // run regenerates everything.
    std::ofstream(folder_ / "complete") << "done\n";
  }

  std::filesystem::path folder_;
  std::unique_ptr<BenchApi> bench_;
  // raw_ is declared after bench_, so it is destroyed first and the raw connection closes before
  // the API object.
  std::unique_ptr<RawDatabase> raw_;
};

inline KladrData& Data() {
  static KladrData data;
  return data;
}

}  // namespace vesk::bench::kladr_data
