// Memos and variables written for the first time by several workstations at
// once: real processes on one database file, each with its own API object,
// racing to create the tables, the generators and the rows.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/kladr_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

using StoreRaceTest = ApiTest;
// On the embedded file and on the test PostgreSQL server.
using StoreRaceOnBackends = OnBackends<ApiTest>;
// Each test runs once for every backend ApiBackends returns.
INSTANTIATE_TEST_SUITE_P(Backends, StoreRaceOnBackends, ::testing::ValuesIn(ApiBackends()));

constexpr int kProcesses = 6;

TEST_P(StoreRaceOnBackends, FirstMemosOfManyProcessesAreAllWritten) {
  // The parent's API object is released before the children run and made anew after they finish.
  api_.reset();
  // A child that throws fails with a nonzero exit code and its message as text; a result's text
  // otherwise is what the child returned, here its memo id, and results are read by process index.
  const auto results = RunAtOnce(kProcesses, [](int index) {
    auto api = ChildApi();
    // 300 'x' push every text past 255 characters, so each memo takes two rows, hence 2 *
    // kProcesses distinct row ids below.
    std::string text = "memo of process " + std::to_string(index) + std::string(300, 'x');
    int memoId = 0;
    int err = 0;
    api->dbReadWriteInternalMemo(err, text, memoId, false, "_vesk_internal_memo_");
    if (err != 0) throw std::runtime_error("write failed: " + api->LastMessage());
    return std::to_string(memoId);
  });
  api_ = MakeApi();
  std::set<int> memoIds;
  for (int i = 0; i < kProcesses; ++i) {
    const auto& r = results[static_cast<std::size_t>(i)];
    ASSERT_EQ(r.exitCode, 0) << r.text;
    int memoId = std::stoi(r.text);
    EXPECT_TRUE(memoIds.insert(memoId).second) << "memo id twice: " << memoId;
    std::string read;
    int err = 0;
    api_->dbReadWriteInternalMemo(err, read, memoId, true, "_vesk_internal_memo_");
    EXPECT_API_OK(*api_, err);
    EXPECT_EQ(read, "memo of process " + std::to_string(i) + std::string(300, 'x'));
  }
  int err = 0;
  // Despite the race, exactly two generators exist.
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_Generators_", 0), 2);  // memo ids, row ids
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(distinct id) from _vesk_internal_memo_", 0), 2 * kProcesses);
}

TEST_P(StoreRaceOnBackends, NewVariableSetByManyProcessesHasOneRow) {
  api_.reset();
  const auto results = RunAtOnce(kProcesses, [](int index) {
    auto api = ChildApi();
    int err = 0;
    // All children set the same variable name, so only one row may remain, holding the value of
    // one of them.
    api->vrSetVariable(err, "printer", "printer " + std::to_string(index), 0, 0, 0, 0, 0, 0);
    if (err != 0) throw std::runtime_error("set failed: " + api->LastMessage());
    return std::string();
  });
  for (const auto& r : results) ASSERT_EQ(r.exitCode, 0) << r.text;
  api_ = MakeApi();
  int err = 0;
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_Variables_", 0), 1);
  const std::string value = api_->vrGetVariable(err, "printer", 0, 0, 0, 0, 0, 0);
  EXPECT_API_OK(*api_, err);
  EXPECT_TRUE(value.starts_with("printer ")) << value;
}

TEST_F(StoreRaceTest, DictionaryImportsAtOnceLeaveWholeTablesAndIndexes) {
  CreateHostSchema();
  api_.reset();
  // Three processes import the same small folder at once; DOMA must hold its 5 rows once, the
  // registry three entries, and the index script a single index.
  const auto results = RunAtOnce(3, [](int) {
    ScopedScriptedUi ui;
    auto api = ChildApi();
    int err = 0;
    api->Internal_Load_Dics_From_DBF(err, KladrSmallFolder(), "", "", "КЛАДР", false);
    if (err != 0) throw std::runtime_error("import failed: " + api->LastMessage());
    return std::string();
  });
  for (const auto& r : results) ASSERT_EQ(r.exitCode, 0) << r.text;
  api_ = MakeApi();
  int err = 0;
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from DOMA", 0), 5);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _vesk_global_dics_tables_", 0), 3);
  TStringList script;
  api_->Internal_Generate_Indexes_Table_Script(err, "DOMA", &script);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(script.Text(), "DROP INDEX [IX_DOMA_CODE]\r\nCREATE   INDEX [IX_DOMA_CODE] ON [DOMA] ([CODE])\r\n");
}

}  // namespace
}  // namespace vesk::test
