// Every KLADR lookup searches an index the import creates (CODE, or the
// regions' partial index): the statements the library runs are traced on its
// own SQLite connection and explained there, as the engine plans them.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "db/connection.h"
#include "db/sqlite/sqlite_driver.h"
#include "support/api_fixture.h"
#include "support/kladr_fixture.h"

namespace vesk::test {
namespace {

class KladrQueryPlanTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    CreateHostSchema();
    ImportKladrFixture(*api_);
    int err = 0;
    api_->KLADR_Init(err, "КЛАДР");
    ASSERT_API_OK(*api_, err);
    db_ = dynamic_cast<db::SqliteDriver&>(api_->dbGetConnection(err)->driver()).handle();
  }

  // The statements `lookup` runs, each with the lines of its query plan. It
  // runs once untraced first, so the connection's first look at a table's
  // columns is not taken for the lookup's own statements.
  std::vector<std::pair<std::string, std::vector<std::string>>> Plans(const std::function<void()>& lookup) {
    lookup();
    std::vector<std::string> statements;
    sqlite3_trace_v2(
        db_, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
          static_cast<std::vector<std::string>*>(context)->push_back(static_cast<const char*>(text));
          return 0;
        },
        &statements);
    lookup();
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    std::vector<std::pair<std::string, std::vector<std::string>>> plans;
    for (const std::string& sql : statements) {
      sqlite3_stmt* st = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
          << sqlite3_errmsg(db_) << "\n" << sql;
      std::vector<std::string> lines;
      while (st != nullptr && sqlite3_step(st) == SQLITE_ROW)
        lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
      sqlite3_finalize(st);
      plans.emplace_back(sql, lines);
    }
    return plans;
  }

  sqlite3* db_ = nullptr;
};

TEST_F(KladrQueryPlanTest, LookupsSearchTheCodeIndex) {
  struct Case {
    const char* name;
    std::function<void(vesk_api_032&, int&)> lookup;
    const char* index;  // the index every statement of the lookup must search
  };
  TStringList names, codes;
  const Case cases[] = {
      {"districts of a region",
       [&](vesk_api_032& a, int& e) { a.KLADR_Get_Lists(e, &names, &codes, "50", 1, true); }, "IX_KLADR_CODE"},
      {"settlements, filtered",
       [&](vesk_api_032& a, int& e) { a.KLADR_Get_Lists(e, &names, &codes, "5000200000000", 3, true, "Ё"); },
       "IX_KLADR_CODE"},
      {"streets of a city",
       [&](vesk_api_032& a, int& e) { a.KLADR_Get_Lists(e, &names, &codes, "5000000100000", 4, true, ""); },
       "IX_STREET_CODE"},
      {"name", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Name(e, "5000000100000", 3); }, "IX_KLADR_CODE"},
      {"street name", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Name(e, "50000001000000100", 5); },
       "IX_STREET_CODE"},
      {"abbreviation", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Socr(e, "50000001000000100", 5, true); },
       "IX_STREET_CODE"},
      {"index", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Index(e, "5000000100000", 3); }, "IX_KLADR_CODE"},
      {"house index", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Index(e, "5000000100000010002", 6); },
       "IX_DOMA_CODE"},
      {"house", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Dom_Code(e, "50000001000000100", "7"); },
       "IX_DOMA_CODE"},
      // The regions' codes share no beginning: the partial index of the regions serves their list.
      {"regions", [&](vesk_api_032& a, int& e) { a.KLADR_Get_Lists(e, &names, &codes, "", 0, true); },
       "IX_KLADR_REGIONS"},
      {"regions, filtered",
       [&](vesk_api_032& a, int& e) { a.KLADR_Get_Lists(e, &names, &codes, "", 0, true, "Мо"); },
       "IX_KLADR_REGIONS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int err = -1;
    const auto plans = Plans([&] { c.lookup(*api_, err); });
    EXPECT_API_OK(*api_, err);
    ASSERT_EQ(plans.size(), 1u);
    const auto& [sql, lines] = plans.front();
    std::string plan;
    for (const std::string& line : lines) plan += line + "\n";
    EXPECT_NE(plan.find(std::string("USING INDEX ") + c.index), std::string::npos) << sql << "\n" << plan;
    // No scan but of SOCRBASE (148 rows) and of the regions' partial index (their rows only).
    for (const std::string& line : lines)
      EXPECT_TRUE(line.rfind("SCAN ", 0) != 0 || line.find("t2") != std::string::npos ||
                  line.find("USING INDEX IX_KLADR_REGIONS") != std::string::npos)
          << "a scan in\n" << sql << "\n" << plan;
  }
}

}  // namespace
}  // namespace vesk::test
