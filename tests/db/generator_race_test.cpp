// Generators shared by several workstations: real processes on one database
// file, each with its own API object.

#include <dlfcn.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/generator_draw.h"
#include "db/sqlite/sqlite_driver.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

class GeneratorRaceTest : public ApiTest {
 protected:
  int Int(const std::string& sql) {
    int err = 0;
    const int v = api_->dbGetIntFromQuery(err, sql, 0);
    EXPECT_API_OK(*api_, err);
    return v;
  }
  // The flag as a Windows workstation leaves it: set, dated `secondsAgo`
  // before now.
  void LeaveFlag(const std::string& name, double secondsAgo) {
    Exec("update _Vesk_Generators_ set gen_busy=1, last_gen_date=" +
         std::to_string(vesk::rtl::Now().Value() - secondsAgo / 86400) + " where Table_name='" + name + "'");
  }
};

std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (int n = 0; in >> n;) out.push_back(n);
  return out;
}

// On the embedded file and on the test PostgreSQL server.
using GeneratorRaceOnBackends = OnBackends<GeneratorRaceTest>;
INSTANTIATE_TEST_SUITE_P(Backends, GeneratorRaceOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_P(GeneratorRaceOnBackends, FirstUseByManyProcessesMakesOneRowAndUniqueNumbers) {
  constexpr int kProcesses = 8;
  constexpr int kDraws = 25;
  api_.reset();
  const auto results = RunAtOnce(kProcesses, [](int) {
    auto api = ChildApi();
    std::string out;
    int created = 0;  // draws that said they made the generator
    for (int i = 0; i < kDraws; ++i) {
      int err = 0;
      bool made = false;
      const int id = api->dbGenerateId(err, "race", made);
      if (err != 0) throw std::runtime_error("draw failed: " + api->LastMessage());
      created += made;
      out += std::to_string(id) + " ";
    }
    return std::to_string(created) + " " + out;
  });
  std::set<int> seen;
  int created = 0;
  for (const auto& r : results) {
    ASSERT_EQ(r.exitCode, 0) << r.text;
    const std::vector<int> numbers = Numbers(r.text);
    ASSERT_FALSE(numbers.empty()) << r.text;
    created += numbers.front();
    for (std::size_t i = 1; i < numbers.size(); ++i)
      EXPECT_TRUE(seen.insert(numbers[i]).second) << "twice: " << numbers[i];
  }
  EXPECT_EQ(created, 1) << "exactly one draw made the generator";
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kDraws));
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), kProcesses * kDraws);
  api_ = MakeApi();
  EXPECT_EQ(Int("select count(*) from _Vesk_Generators_"), 1);
  EXPECT_EQ(Int("select Current_val from _Vesk_Generators_ where Table_name='race'"), kProcesses * kDraws);
  EXPECT_EQ(Int("select gen_busy from _Vesk_Generators_ where Table_name='race'"), 0);
}

TEST_P(GeneratorRaceOnBackends, CreationByManyProcessesSucceedsOnce) {
  constexpr int kProcesses = 8;
  api_.reset();
  const auto results = RunAtOnce(kProcesses, [](int) {
    auto api = ChildApi();
    int err = -1;
    api->dbCreateGenerator(err, "made", 100, 10);
    return std::to_string(err);
  });
  std::multiset<std::string> codes;
  for (const auto& r : results) {
    ASSERT_EQ(r.exitCode, 0) << r.text;
    codes.insert(r.text);
  }
  EXPECT_EQ(codes.count("0"), 1u);
  EXPECT_EQ(codes.count("2"), static_cast<std::size_t>(kProcesses - 1));
  api_ = MakeApi();
  EXPECT_EQ(Int("select count(*) from _Vesk_Generators_"), 1);
  int err = -1;
  EXPECT_EQ(api_->dbGenerateId(err, "made"), 100);
  EXPECT_API_OK(*api_, err);
}

// How a test draws: the embedded database's write transaction (what
// dbGenerateId does here) or the flag protocol of the server kinds.
struct DrawForm {
  const char* name;
  int (*draw)(vesk_api& api, int& err, const AnsiString& name);
};

int DrawThroughApi(vesk_api& api, int& err, const AnsiString& name) { return api.dbGenerateId(err, name); }

const DrawForm kDrawForms[] = {{"WriteTransaction", DrawThroughApi}, {"UnderFlag", vesk::db::DrawUnderFlag}};

void PrintTo(const DrawForm& f, std::ostream* os) { *os << f.name; }

class GeneratorDrawFormTest : public GeneratorRaceTest, public ::testing::WithParamInterface<DrawForm> {};

// Three rows for one name, as a race of older clients leaves them, flagged by
// the acquisitions that could never change exactly one row.
TEST_P(GeneratorDrawFormTest, StoredDuplicatesAreHealedToTheHighestCounter) {
  int err = 0;
  api_->dbCreateGenerator(err, "dup", 1, 1);
  ASSERT_API_OK(*api_, err);
  Exec("update _Vesk_Generators_ set Current_val=5");
  Exec("insert into _Vesk_Generators_ values ('dup', 1, 1, 9, 0, null)");
  Exec("insert into _Vesk_Generators_ values ('dup', 1, 1, 7, 0, null)");
  Exec("insert into _Vesk_Generators_ values ('other', 1, 1, 50, 0, null)");
  LeaveFlag("dup", 40);

  EXPECT_EQ(GetParam().draw(*api_, err, "dup"), 10);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Int("select count(*) from _Vesk_Generators_ where Table_name='dup'"), 1);
  EXPECT_EQ(Int("select Current_val from _Vesk_Generators_ where Table_name='dup'"), 10);
  EXPECT_EQ(Int("select gen_busy from _Vesk_Generators_ where Table_name='dup'"), 0);
  EXPECT_EQ(Int("select Current_val from _Vesk_Generators_ where Table_name='other'"), 50);
  // A Windows workstation's acquisition changes exactly one row again.
  EXPECT_EQ(api_->dbExecuteQuery(err, "update _Vesk_Generators_ set gen_busy=1,last_gen_date=Now() where "
                                      "(gen_busy=0 or DateAdd('s',33,last_gen_date)<Now() ) and Table_name='dup'"),
            1);
}

// A flag that a server-style client set just now is waited for until it is
// stale (the rule shortened to one second), then taken over and cleared.
TEST_P(GeneratorDrawFormTest, FreshFlagIsWaitedForUntilStale) {
  ScopedEnv stale("VESK_GENERATOR_STALE_S", "1");
  int err = 0;
  api_->dbCreateGenerator(err, "g", 1, 1);
  LeaveFlag("g", 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(GetParam().draw(*api_, err, "g"), 1);
  EXPECT_API_OK(*api_, err);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  EXPECT_EQ(Int("select gen_busy from _Vesk_Generators_ where Table_name='g'"), 0);
}

// A holder of the flag protocol is stopped after reading the counter and
// before writing it, longer than the stale rule; another process takes the
// flag over and draws. The stopped holder must not hand out the same number:
// its write fails, and it draws again.
TEST_P(GeneratorDrawFormTest, HolderThatLostTheFlagDrawsAgain) {
  ScopedEnv stale("VESK_GENERATOR_STALE_S", "1");
  int err = 0;
  api_->dbCreateGenerator(err, "g", 101, 1);
  ASSERT_API_OK(*api_, err);
  api_.reset();

  ChildProcess holder([](ChildProcess& self) {
    auto api = ChildApi();
    using Trace = int (*)(sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
    auto trace = reinterpret_cast<Trace>(::dlsym(RTLD_DEFAULT, "sqlite3_trace_v2"));
    int connErr = 0;
    auto* driver = dynamic_cast<vesk::db::SqliteDriver*>(&api->dbGetConnection(connErr)->driver());
    if (trace == nullptr || driver == nullptr) throw std::runtime_error("no engine hook");
    // Stops the first write of the counter before it runs.
    trace(
        driver->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
          static bool paused = false;
          // The statement as the engine runs it, after the dialect's translation.
          std::string text = vesk::rtl::LowerCase(static_cast<const char*>(sql));
          std::erase(text, '`');
          if (!paused && text.starts_with("update _vesk_generators_ set current_val")) {
            paused = true;
            static_cast<ChildProcess*>(context)->Pause();
          }
          return 0;
        },
        &self);
    int drawErr = 0;
    const int id = vesk::db::DrawUnderFlag(*api, drawErr, "g");
    if (drawErr != 0) throw std::runtime_error(api->LastMessage());
    return std::to_string(id) + "\n" + api->LastMessage();
  });
  ASSERT_TRUE(holder.WaitForPause()) << holder.Finish(1s).text;

  const auto draw = GetParam().draw;
  ChildProcess taker([draw](ChildProcess&) {
    auto api = ChildApi();
    int drawErr = 0;
    const int id = draw(*api, drawErr, "g");
    if (drawErr != 0) throw std::runtime_error(api->LastMessage());
    return std::to_string(id);
  });
  const auto took = taker.Finish(30s);
  ASSERT_EQ(took.exitCode, 0) << took.text;
  holder.Continue();
  const auto held = holder.Finish(30s);
  ASSERT_EQ(held.exitCode, 0) << held.text;

  EXPECT_EQ(took.text, "101");
  EXPECT_EQ(Numbers(held.text).front(), 102) << held.text;
  EXPECT_NE(held.text.find("перехвачен"), std::string::npos) << held.text;
  api_ = MakeApi();
  EXPECT_EQ(Int("select Current_val from _Vesk_Generators_ where Table_name='g'"), 102);
  EXPECT_EQ(Int("select gen_busy from _Vesk_Generators_ where Table_name='g'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Generators, GeneratorDrawFormTest, ::testing::ValuesIn(kDrawForms),
                         [](const ::testing::TestParamInfo<DrawForm>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vesk::test
