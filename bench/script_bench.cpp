// Two transfers of whole tables and databases:
// - the insert script of a 100,000-row, 10-column table through the API object
//   (target: at most twice the time of the yardstick beside it, a plain sqlite3
//   loop that reads the same rows and formats the same literals into the same
//   statements, as SQLite's own .dump does);
// - the daily backup of a 200 MB database with SQLite's online backup
//   (target: at least half the throughput of a plain file copy of the same
//   file, flushed to disk as the backup is).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "schema/script_literals.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kBlobRows = 200;  // 1 MB each: the 200 MB database

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

class Bench {
 public:
  Bench() {
    folder_ = fs::temp_directory_path() / ("vesk-script-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "system");
    fs::create_directories(folder_ / "backup");
    ::setenv("VESK_APP_DIR", folder_.c_str(), 1);
    Fill();
    api_ = std::make_unique<vesk_api_032>(17, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = 0;
    api_->BuildConnectionString(err, "Access", "", "", "", "bench.db");
    api_->dbConnect(err);
    if (err != 0) throw std::runtime_error(api_->LastMessage());
  }
  ~Bench() {
    api_.reset();
    fs::remove_all(folder_);
  }

  vesk_api_032& api() { return *api_; }
  std::string DatabasePath() const { return (folder_ / "system" / "bench.db").string(); }
  fs::path BackupFolder() const { return folder_ / "backup"; }

 private:
  // Ten columns of every kind the script writes, texts with quotes among them.
  void Fill() {
    sqlite3* db = nullptr;
    Check(sqlite3_open(DatabasePath().c_str(), &db), db);
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL;"
                       "create table t (id integer, code integer, name varchar(50), city varchar(50), "
                       "note varchar(200), amount float, rate float, d datetime, flag bit, qty integer);"
                       "create table blobs (id integer, body image);"
                       "begin;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, "insert into t values (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr), db);
    for (int i = 0; i < kRows; ++i) {
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, i * 7 % 1000);
      const std::string name = "Иванов Иван " + std::to_string(i);
      sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, i % 3 ? "Москва" : "O'Fallon", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 5, "a note of moderate length with a 'quoted' word in it", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 6, i * 1.25);
      sqlite3_bind_double(st, 7, 1.0 / (i + 3));
      sqlite3_bind_double(st, 8, 45000 + i / 1440.0);
      sqlite3_bind_int(st, 9, i % 2);
      sqlite3_bind_int(st, 10, i % 50);
      Check(sqlite3_step(st), db);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Check(sqlite3_prepare_v2(db, "insert into blobs values (?, randomblob(1048576))", -1, &st, nullptr), db);
    for (int i = 0; i < kBlobRows; ++i) {
      sqlite3_bind_int(st, 1, i);
      Check(sqlite3_step(st), db);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Check(sqlite3_exec(db, "commit; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
  }

  fs::path folder_;
  std::unique_ptr<vesk_api_032> api_;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_InsertScript(benchmark::State& state) {
  auto& api = TheBench().api();
  TStringList script;
  for (auto _ : state) {
    int err = 0;
    api.Internal_Generate_Insert_Data_Table_Script(err, "t", &script);
    if (err != 0 || script.Count() != kRows) state.SkipWithError(api.LastMessage().c_str());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

// The yardstick: the same statements from the same rows with the engine's own
// API, as .dump reads and formats them.
void BM_RawSqliteInsertScript(benchmark::State& state) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(TheBench().DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
  std::vector<std::string> script;
  for (auto _ : state) {
    script.clear();
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, "select * from t", -1, &st, nullptr), db);
    const int columns = sqlite3_column_count(st);
    std::string prefix = "insert into t (";
    for (int c = 0; c < columns; ++c) prefix += std::string(c ? "," : "") + "[" + sqlite3_column_name(st, c) + "]";
    prefix += ")values(";
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string s = prefix;
      for (int c = 0; c < columns; ++c) {
        if (c) s += ',';
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL: s += "NULL"; break;
          case SQLITE_INTEGER: s += std::to_string(sqlite3_column_int64(st, c)); break;
          case SQLITE_FLOAT: vesk::schema::AppendFloatLiteral(s, sqlite3_column_double(st, c)); break;
          default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            s += '\'';
            for (const char* p = text; *p; ++p) {
              if (*p == '\'') s += '\'';
              s += *p;
            }
            s += '\'';
          }
        }
      }
      s += ')';
      script.push_back(std::move(s));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(script.data());
  }
  sqlite3_close(db);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

void RemoveCopies(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
}

void BM_DayBackup(benchmark::State& state) {
  auto& bench = TheBench();
  const auto size = static_cast<std::int64_t>(fs::file_size(bench.DatabasePath()));
  for (auto _ : state) {
    state.PauseTiming();
    RemoveCopies(bench.BackupFolder());
    state.ResumeTiming();
    int err = 0;
    bench.api().dbDoDayBackUpCopy(err, bench.BackupFolder().string(), 1);
    if (err != 0) state.SkipWithError(bench.api().LastMessage().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

// The yardstick: a plain copy of the file, flushed to disk.
void BM_PlainFileCopy(benchmark::State& state) {
  auto& bench = TheBench();
  const auto size = static_cast<std::int64_t>(fs::file_size(bench.DatabasePath()));
  const fs::path target = bench.BackupFolder() / "plain.copy";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveCopies(bench.BackupFolder());
    state.ResumeTiming();
    fs::copy_file(bench.DatabasePath(), target);
    const int fd = ::open(target.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

}  // namespace

BENCHMARK(BM_InsertScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteInsertScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
