#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "rtl/date_time.h"
#include "support/api_fixture.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

using GeneratorsTest = ApiTest;

TEST_F(GeneratorsTest, FirstUseCreatesTheGeneratorAtOne) {
  int err = -1;
  EXPECT_EQ(api_->dbGenerateId(err, "calcs"), 1);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGenerateId(err, "calcs"), 2);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select current_val from _Vesk_Generators_ where Table_name='calcs'", 0), 2);
  EXPECT_FALSE(api_->dbGetBoolFromQuery(err, "select gen_busy from _Vesk_Generators_ where Table_name='calcs'", 0));
}

TEST_F(GeneratorsTest, CreatedGeneratorKeepsStartAndStep) {
  int err = -1;
  api_->dbCreateGenerator(err, "g", 100, 10);
  ASSERT_API_OK(*api_, err);
  api_->dbCreateGenerator(err, "g", 5, 5);
  EXPECT_EQ(err, 2);
  EXPECT_EQ(api_->dbGenerateId(err, "g"), 100);
  EXPECT_EQ(api_->dbGenerateId(err, "g"), 110);
  api_->dbDeleteGenerator(err, "g");
  EXPECT_EQ(err, 0);
  api_->dbDeleteGenerator(err, "never existed");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api_->dbGenerateId(err, "g"), 1);
}

TEST_F(GeneratorsTest, NamesWithQuotesAreStoredAsGiven) {
  int err = -1;
  EXPECT_EQ(api_->dbGenerateId(err, "O'Brien"), 1);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGenerateId(err, "O'Brien"), 2);
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select Table_name from _Vesk_Generators_", 0), "O'Brien");
}

// A name that would change the statement if it were written into it: the
// existence check and the delete see that one generator only.
TEST_F(GeneratorsTest, CreateAndDeleteTakeTheNameAsAValue) {
  const std::string name = "a' or Table_name<>'";
  int err = -1;
  api_->dbCreateGenerator(err, "b", 1, 1);
  ASSERT_API_OK(*api_, err);
  api_->dbCreateGenerator(err, name, 7, 1);
  ASSERT_API_OK(*api_, err);
  api_->dbCreateGenerator(err, name, 7, 1);
  EXPECT_EQ(err, 2);
  EXPECT_EQ(api_->dbGenerateId(err, name), 7);
  api_->dbDeleteGenerator(err, name);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetStringFromQuery(err, "select Table_name from _Vesk_Generators_", 0), "b");
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_Generators_", 0), 1);
}

TEST_F(GeneratorsTest, StaleFlagIsTakenOverAtOnce) {
  int err = -1;
  api_->dbCreateGenerator(err, "g", 1, 1);
  const double fortySecondsAgo = vesk::rtl::Now().Value() - 40.0 / 86400;
  Exec("update _Vesk_Generators_ set gen_busy=1, last_gen_date=" + std::to_string(fortySecondsAgo));
  EXPECT_EQ(api_->dbGenerateId(err, "g"), 1);
  EXPECT_API_OK(*api_, err);
}

TEST_F(GeneratorsTest, FreshFlagHeldLongerThanTheLimitGivesUp) {
  ScopedEnv shortWait("VESK_GENERATOR_WAIT_MS", "300");
  int err = -1;
  api_->dbCreateGenerator(err, "g", 1, 1);
  const double fiveSecondsAgo = vesk::rtl::Now().Value() - 5.0 / 86400;
  Exec("update _Vesk_Generators_ set gen_busy=1, last_gen_date=" + std::to_string(fiveSecondsAgo));
  EXPECT_EQ(api_->dbGenerateId(err, "g"), 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("занят"), std::string::npos);
}

TEST_F(GeneratorsTest, FailingAcquisitionEndsWithItsCode) {
  int err = -1;
  api_->dbCreateGenerator(err, "g", 1, 1);
  Exec("alter table _Vesk_Generators_ drop column gen_busy");
  EXPECT_EQ(api_->dbGenerateId(err, "g"), 0);
  EXPECT_EQ(err, 255);
}

TEST_F(GeneratorsTest, TwoObjectsNeverGetTheSameNumber) {
  auto other = MakeApi();
  std::set<int> seen;
  int err = 0;
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(seen.insert(api_->dbGenerateId(err, "shared")).second);
    EXPECT_TRUE(seen.insert(other->dbGenerateId(err, "shared")).second);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(*seen.rbegin(), 100);
}

TEST_F(GeneratorsTest, UniqueIdSkipsNumbersInUse) {
  Exec("create table t (id integer)");
  Exec("insert into t values (1)");
  Exec("insert into t values (2)");
  Exec("insert into t values (3)");
  int err = -1;
  EXPECT_EQ(api_->dbGenerateUniqueId(err, "t", "id"), 4);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select current_val from _Vesk_Generators_ where Table_name='t'", 0), 4);

  EXPECT_EQ(api_->dbGenerateUniqueId(err, "", "id"), 0);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->LastMessage(), "dbGenerateUniqueId: не задано имя таблицы или имя поля");
  EXPECT_EQ(api_->dbGenerateUniqueId(err, "t; drop table t", "id"), 0);
  EXPECT_EQ(err, 255);
}

TEST_F(GeneratorsTest, GuidTexts) {
  const std::regex braced(R"(^\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\}$)");
  const AnsiString a = api_->Internal_GetGuidString(0);
  EXPECT_TRUE(std::regex_match(a, braced)) << a;
  EXPECT_NE(a, api_->Internal_GetGuidString(0));
  const AnsiString counted = api_->Internal_GetGuidString(7);
  EXPECT_EQ(counted.size(), 47u);
  EXPECT_TRUE(std::regex_match(counted, std::regex(R"(^[0-9A-F-]{36}-0000000007$)"))) << counted;
  EXPECT_EQ(api_->Internal_GetGuidString(12345678901 % 2147483647).size(), 47u);
}

}  // namespace
}  // namespace vesk::test
