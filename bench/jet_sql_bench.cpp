// The Jet translation: a typical 1 KB Jet select with ten function calls
// translated afresh (target at most 20 us) and through the cache (at most
// 1 us more than nothing), each without and with the declared types of its
// tables from a connection's schema; and a lookup by text on a 100,000-row
// indexed column with the case-insensitive collation beside the same lookup
// with SQLite's binary comparison (target at most 1.5x).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "db/sql/jet_sql.h"
#include "db/sql/jet_translator.h"
#include "db/sqlite/sqlite_jet_functions.h"
#include "db/sqlite/sqlite_jet_schema.h"

namespace {

const std::string& TypicalSelect() {
  // About 1 KB with ten function calls, as modules write them.
  static const std::string sql =
      "SELECT TOP 50 p.id, p.[Фамилия] & ' ' & Left(p.[Имя], 1) & '.' AS fio, "
      "Format(p.born, 'dd.mm.yyyy') AS birth, DateDiff('yyyy', p.born, Date()) AS age, "
      "IIf(IsNull(p.phone), '-', p.phone) AS phone, Nz(o.amount, 0) * 1.2 AS gross, "
      "Round(o.amount / 3, 2) AS third, UCase(p.code) AS region, p.address, p.passport_series, "
      "p.passport_number, p.inn, p.snils, o.policy_number, o.policy_series, o.premium, o.insured_sum, "
      "o.tariff_zone, o.kbm_class, o.power, o.made AS made_at, o.amount Mod 7 AS rest, r.name AS region_name, "
      "r.okato, r.kladr_code "
      "FROM (persons AS p INNER JOIN orders AS o ON o.person_id = p.id) "
      "LEFT JOIN regions AS r ON r.code = p.region_code "
      "WHERE p.active = True AND o.made BETWEEN #1/1/2016# AND #12/31/2016 23:59:59# "
      "AND p.[Фамилия] LIKE 'Ив%' AND o.amount > 100 AND r.name <> 'Москва' "
      "AND (p.kind IN (1, 2, 3) OR p.kind IS NULL) AND NOT p.deleted AND o.status = 'active' "
      "AND o.premium BETWEEN 1000 AND 50000 AND p.passport_series <> '' "
      "ORDER BY p.[Фамилия], o.made DESC";
  return sql;
}

void BM_TranslateJetSelect(benchmark::State& state) {
  const std::string& sql = TypicalSelect();
  for (auto _ : state) benchmark::DoNotOptimize(vesk::db::TranslateJetSql(sql));
  state.SetLabel(std::to_string(sql.size()) + " bytes");
}
BENCHMARK(BM_TranslateJetSelect);

void BM_TranslateJetSelectCached(benchmark::State& state) {
  const std::string& sql = TypicalSelect();
  vesk::db::TranslateJetSqlCached(sql);
  for (auto _ : state) benchmark::DoNotOptimize(vesk::db::TranslateJetSqlCached(sql));
}
BENCHMARK(BM_TranslateJetSelectCached);

// The tables of the typical select, made by Jet definitions, in a database
// whose schema gives their declared types.
vesk::db::SqliteJetSchema& TypedSchema() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    for (const char* ddl :
         {"create table persons (id counter primary key, [Фамилия] text(50), [Имя] text(50), born datetime, "
          "phone text(20), code text(2), address memo, passport_series text(4), passport_number text(6), "
          "inn text(12), snils text(14), active yesno, kind byte, deleted yesno, region_code text(2))",
          "create table orders (id counter primary key, person_id long, amount currency, made datetime, "
          "policy_number text(20), policy_series text(5), premium currency, insured_sum currency, "
          "tariff_zone byte, kbm_class byte, power double, status text(10))",
          "create table regions (code text(2), name text(100), okato text(11), kladr_code text(13))"}) {
      const std::string sql = vesk::db::TranslateJetSql(ddl);
      sqlite3_exec(d, sql.c_str(), nullptr, nullptr, nullptr);
    }
    return d;
  }();
  static vesk::db::SqliteJetSchema schema(db);
  return schema;
}

void BM_TranslateJetSelectTyped(benchmark::State& state) {
  const std::string& sql = TypicalSelect();
  vesk::db::SqliteJetSchema& schema = TypedSchema();
  schema.Changed();
  for (auto _ : state) benchmark::DoNotOptimize(vesk::db::JetTranslator(sql, &schema).Translate());
}
BENCHMARK(BM_TranslateJetSelectTyped);

void BM_TranslateJetSelectTypedCached(benchmark::State& state) {
  const std::string& sql = TypicalSelect();
  vesk::db::SqliteJetSchema& schema = TypedSchema();
  schema.Changed();
  vesk::db::TranslateJet(sql, vesk::db::JetTarget::Sqlite, schema);
  for (auto _ : state) benchmark::DoNotOptimize(vesk::db::TranslateJet(sql, vesk::db::JetTarget::Sqlite, schema));
}
BENCHMARK(BM_TranslateJetSelectTypedCached);

constexpr int kRows = 100000;

// An in-memory database with the same 100,000 names in two indexed tables:
// one column with the Jet collation, one with SQLite's binary comparison.
sqlite3* LookupDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    vesk::db::RegisterJetFunctions(d);
    sqlite3_exec(d,
                 "create table ci (id integer primary key, name text(40) collate JETNOCASE);"
                 "create table bin (id integer primary key, name text(40));"
                 "begin;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ci = nullptr;
    sqlite3_stmt* bin = nullptr;
    sqlite3_prepare_v2(d, "insert into ci (name) values (?)", -1, &ci, nullptr);
    sqlite3_prepare_v2(d, "insert into bin (name) values (?)", -1, &bin, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string name = (i % 2 ? "Иванов " : "Petrov ") + std::to_string(i * 7919 % kRows);
      for (sqlite3_stmt* st : {ci, bin}) {
        sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    }
    sqlite3_finalize(ci);
    sqlite3_finalize(bin);
    sqlite3_exec(d, "commit; create index ix_ci on ci (name); create index ix_bin on bin (name);", nullptr, nullptr,
                 nullptr);
    return d;
  }();
  return db;
}

void Lookup(benchmark::State& state, const char* sql) {
  sqlite3* db = LookupDb();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int i = 0;
  for (auto _ : state) {
    const std::string name = (i % 2 ? "Иванов " : "Petrov ") + std::to_string(i * 7919 % kRows);
    i = (i + 1) % kRows;
    sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("a name was not found");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

void BM_TextLookupJetCollation(benchmark::State& state) { Lookup(state, "select id from ci where name = ?"); }
BENCHMARK(BM_TextLookupJetCollation);

void BM_TextLookupBinary(benchmark::State& state) { Lookup(state, "select id from bin where name = ?"); }
BENCHMARK(BM_TextLookupBinary);

}  // namespace
