// Memos and variables written for the first time by several workstations at
// once: real processes on one database file, each with its own API object,
// racing to create the tables, the generators and the rows.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/api_fixture.h"
#include "support/child_process.h"

namespace vesk::test {
namespace {

using StoreRaceTest = ApiTest;

constexpr int kProcesses = 6;

TEST_F(StoreRaceTest, FirstMemosOfManyProcessesAreAllWritten) {
  api_.reset();
  const auto results = RunAtOnce(kProcesses, [](int index) {
    auto api = ChildApi();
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
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_Generators_", 0), 2);  // memo ids, row ids
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(distinct id) from _vesk_internal_memo_", 0), 2 * kProcesses);
}

TEST_F(StoreRaceTest, NewVariableSetByManyProcessesHasOneRow) {
  api_.reset();
  const auto results = RunAtOnce(kProcesses, [](int index) {
    auto api = ChildApi();
    int err = 0;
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

}  // namespace
}  // namespace vesk::test
