// The PostgreSQL kind on a throwaway server this program starts
// (tests/db/postgres/pg_cluster.sh; durability off, Unix socket only), each
// figure beside its raw peer through libpq alone on the same server:
// - drawing generator numbers (goal: at least 0.8x the raw loop of the same
//   locking statement, UPDATE ... RETURNING in its own transaction);
// - walking a 100,000-row cursor (goal: at most 1.5x the raw walk's time);
// - 8 processes inserting calculations at once, on PostgreSQL and on the
//   embedded file (a table of throughputs, no goal).
// Real time throughout: the server is another process.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "db/cursor/query.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWalkRows = 100000;
constexpr int kProcesses = 8;
constexpr int kCalcsPerProcess = 40;

// The server, started on first use and stopped when the program ends.
class PgServer {
 public:
  PgServer() : folder_("/tmp/vesk-pg-bench-" + std::to_string(::getpid())) {
    Script("start");
    Exec("postgres", "create database bench");
  }
  ~PgServer() { Script("stop"); }
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  const std::string& folder() const { return folder_; }
  // A libpq connection to `database`.
  std::unique_ptr<PGconn, void (*)(PGconn*)> Connect(const std::string& database) const {
    const std::string info = "host=" + folder_ + " user=vesk password=vesk-test dbname=" + database;
    std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectdb(info.c_str()), PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c.get()));
    return c;
  }
  void Exec(const std::string& database, const std::string& sql) const {
    auto c = Connect(database);
    PGresult* r = PQexec(c.get(), sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(message);
  }

 private:
  void Script(const std::string& action) const {
    const std::string command = "bash '" VESK_SOURCE_DIR "/tests/db/postgres/pg_cluster.sh' " + action + " '" +
                                folder_ + "' >/dev/null";
    if (std::system(command.c_str()) != 0 && action == "start")
      throw std::runtime_error("cannot start the PostgreSQL server");
  }
  std::string folder_;
};

PgServer& Server() {
  static PgServer server;
  return server;
}

// An API object of the newest class on the bench database of the server, or
// on an embedded file of the application folder.
std::unique_ptr<vesk_api_032> Api(bool postgres) {
  auto api = std::make_unique<vesk_api_032>(0, nullptr, false, HostCallback(), nullptr, nullptr);
  int err = 0;
  if (postgres)
    api->BuildConnectionString(err, "PostgreSQL", Server().folder(), "vesk", "vesk-test", "bench");
  else
    api->BuildConnectionString(err, "Access", "", "", "", "bench.db");
  api->dbConnect(err);
  if (err != 0) throw std::runtime_error(api->LastMessage());
  return api;
}

void Check(vesk_api& api, int err) {
  if (err != 0) throw std::runtime_error(api.LastMessage());
}

void BM_PostgresGenerateId(benchmark::State& state) {
  auto api = Api(true);
  int err = 0;
  api->dbGenerateId(err, "bench");  // the table and the row exist before the timing
  Check(*api, err);
  for (auto _ : state) {
    benchmark::DoNotOptimize(api->dbGenerateId(err, "bench"));
    Check(*api, err);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostgresGenerateId)->UseRealTime();

void BM_RawLibpqGeneratorUpdate(benchmark::State& state) {
  Server().Exec("bench", "drop table if exists raw_generator");
  Server().Exec("bench", "create table raw_generator (table_name varchar(127), current_val integer)");
  Server().Exec("bench", "insert into raw_generator values ('raw', 0)");
  auto c = Server().Connect("bench");
  PQclear(PQprepare(c.get(), "draw",
                    "update raw_generator set current_val=current_val+1 where table_name=$1 returning current_val", 1,
                    nullptr));
  const char* name = "raw";
  for (auto _ : state) {
    PGresult* r = PQexecPrepared(c.get(), "draw", 1, &name, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) throw std::runtime_error(PQerrorMessage(c.get()));
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawLibpqGeneratorUpdate)->UseRealTime();

void MakeWalkTable() {
  static const bool made = [] {
    Server().Exec("bench", "drop table if exists walk");
    Server().Exec("bench",
                  "create table walk as select g as id, 'полис ' || g as name, g * 1.25::float8 as amount, "
                  "timestamp '2024-01-01' + g * interval '1 minute' as made from generate_series(1, " +
                      std::to_string(kWalkRows) + ") g");
    return true;
  }();
  benchmark::DoNotOptimize(made);
}

void BM_PostgresCursorWalk(benchmark::State& state) {
  MakeWalkTable();
  auto api = Api(true);
  for (auto _ : state) {
    int err = 0;
    TADOQuery* q = api->dbGetCursor(err, "select id, name, amount, made from walk", 1, 1);
    Check(*api, err);
    std::int64_t rows = 0;
    for (q->First(); !q->Eof(); q->Next(), ++rows)
      for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(q->Fields(k).Value());
    api->dbCloseCursor(err, q);
    if (rows != kWalkRows) throw std::runtime_error("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kWalkRows);
}
BENCHMARK(BM_PostgresCursorWalk)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RawLibpqWalk(benchmark::State& state) {
  MakeWalkTable();
  auto c = Server().Connect("bench");
  for (auto _ : state) {
    PGresult* r = PQexec(c.get(), "select id, name, amount, made from walk");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(c.get()));
    const int rows = PQntuples(r);
    for (int i = 0; i < rows; ++i)
      for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(PQgetvalue(r, i, k));
    PQclear(r);
    if (rows != kWalkRows) throw std::runtime_error("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kWalkRows);
}
BENCHMARK(BM_RawLibpqWalk)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string HostSchema() {
  std::ifstream in(VESK_SOURCE_DIR "/sql/host_schema.sql", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// 8 processes insert calculations at once; one iteration is the whole run.
void Calculations(benchmark::State& state, bool postgres) {
  const fs::path folder = fs::temp_directory_path() / ("vesk-calc-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "system");
  ::setenv("VESK_APP_DIR", folder.c_str(), 1);
  {
    auto api = Api(postgres);
    int err = 0;
    if (api->dbGetIntFromQuery(err, "select count(*) from _vesk_calcs_", 0) < 0 || err != 0) {
      err = 0;
      api->dbExecuteQueryGO(err, HostSchema());
      Check(*api, err);
    }
    api->vrSetVariable(err, "_vesk_global_tekushi_polzovatel_id_", "1", 0, 0, 0, 0, 0, 0);
    Check(*api, err);
    api->dbInsert_Empty_Calc(err);  // the generators and tables exist before the timing
    Check(*api, err);
  }
  for (auto _ : state) {
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        int code = 0;
        try {
          auto api = Api(postgres);
          for (int i = 0; i < kCalcsPerProcess && code == 0; ++i) {
            int err = 0;
            api->dbInsert_Empty_Calc(err);
            code = err;
          }
        } catch (...) {
          code = 1;
        }
        ::_exit(code == 0 ? 0 : 1);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a process failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kProcesses * kCalcsPerProcess);
  fs::remove_all(folder);
}

void BM_EightProcessesCalculationsPostgres(benchmark::State& state) { Calculations(state, true); }
BENCHMARK(BM_EightProcessesCalculationsPostgres)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EightProcessesCalculationsEmbedded(benchmark::State& state) { Calculations(state, false); }
BENCHMARK(BM_EightProcessesCalculationsEmbedded)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
